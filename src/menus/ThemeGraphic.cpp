/*
 * Looks up the graphic and falls back to the placeholder when either the path or the actor is
 * missing; the caller receives a raw pointer that nothing here keeps.
 */
#include "core/global.h"
#include "menus/ThemeGraphic.h"
#include "actors/Actor.h"
#include "actors/ActorUtil.h"
#include "display/RageTextureID.h"
#include "themes/ThemeManager.h"

Actor *ThemeGraphic::Make( const CStdString &sGroup, const CStdString &sElement, const CStdString &sActorName )
{
	const CStdString sPath = THEME->GetPath( EC_GRAPHICS, sGroup, sElement );
	Actor *p = sPath.empty() ? nullptr : ActorUtil::MakeActor( RageTextureID( sPath ) );
	if( p == nullptr )
		p = ActorUtil::MakeHiddenPlaceholder();
	p->SetName( sActorName );
	return p;
}

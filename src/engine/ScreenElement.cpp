/*
 * Finds theme files by screen group and element through THEME, which must exist before a call, and
 * makes actors or loads transitions from them.
 */
#include "core/global.h"
#include "engine/ScreenElement.h"
#include "actors/Actor.h"
#include "actors/ActorFrame.h"
#include "actors/ActorUtil.h"
#include "actors/Transition.h"
#include "display/RageTextureID.h"
#include "themes/ThemeManager.h"

Actor *ScreenElement::Load( ElementCategory ec, const CStdString &sGroup, const CStdString &sElement, const CStdString &sName )
{
	const CStdString sPath = THEME->GetPath( ec, sGroup, sElement );
	Actor *p = sPath.empty() ? nullptr : ActorUtil::MakeActor( RageTextureID( sPath ) );
	// Reached both for an empty path and for a maker that returned null, so SetName has an actor
	// either way.
	if( p == nullptr )
		p = ActorUtil::MakeHiddenPlaceholder();
	p->SetName( sName );
	return p;
}

CStdString ScreenElement::FontPath( const CStdString &sGroup, const CStdString &sElement )
{
	return THEME->GetPath( EC_FONTS, sGroup, sElement );
}

void ScreenElement::LoadTransitions( ActorFrame &frame, const CStdString &sGroup, Transition &In, Transition &Out, Transition &Cancel )
{
	// The three arrays run in step: index 0 pairs the name "In", the element "in" and the
	// transition In.
	const char *szNames[] = { "In", "Out", "Cancel" };
	const char *szElements[] = { "in", "out", "cancel" };
	Transition *pTransitions[] = { &In, &Out, &Cancel };
	for( int i = 0; i < 3; ++i )
	{
		pTransitions[i]->SetName( szNames[i] );
		pTransitions[i]->Load( THEME->GetPath( EC_BGANIMATIONS, sGroup, szElements[i] ) );
		frame.AddChild( pTransitions[i] );
	}
}

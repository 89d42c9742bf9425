#include "core/global.h"
#include "actors/Quad.h"
#include "actors/ActorUtil.h"

namespace
{
// Only the common attributes: a quad has no texture to name.
Actor *CreateQuad( const CStdString &sDir, const XmlNode *pNode )
{
	Quad *p = new Quad;
	p->Actor::LoadFromNode( sDir, pNode );
	return p;
}
}
REGISTER_ACTOR_CLASS_WITH_NAME( "Quad", &CreateQuad )

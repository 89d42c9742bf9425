/*
 * Moves a displayed number towards its target and prints it through a checked printf format.
 * SetTarget fixes the speed from the gap and the approach time; Update then moves the current
 * value at that speed and refreshes the text until the two values are equal. LoadFromNode reads
 * the approach time before the target, because SetTarget uses it at once.
 */
#include "core/global.h"
#include "actors/RollingNumbers.h"
#include "actors/ActorUtil.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "core/Regex.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include <cmath>

bool RollingNumbers::IsNumberFormat( const CStdString &sFormat )
{
	// A format from a theme file reaches printf: literal text ("%%" allowed)
	// around exactly one conversion of flags, width, precision and f, e or g.
	static const Regex reFormat( "^([^%]|%%)*%[-+ #0]*[0-9]{0,3}(\\.[0-9]{0,3})?[feg]([^%]|%%)*$" );
	// "%5.1f%%" passes; "%d" and "%f %f" fail, because RefreshText passes exactly one double.
	return reFormat.Compare( sFormat );
}

bool RollingNumbers::SetFormat( const CStdString &sFormat )
{
	if( !IsNumberFormat( sFormat ) )
		return false;
	m_sFormat = sFormat;
	return true;
}

void RollingNumbers::SetTarget( float fTarget )
{
	// Setting the same target again must not recompute the speed from the shrunken gap, or the
	// approach would slow down. From 0 to 100 in 0.2 seconds the speed is 500 per second.
	if( fTarget == m_fTarget )
		return;
	m_fTarget = fTarget;
	// No approach time: the number jumps.
	m_fSpeed = m_fApproachSeconds > 0 ? ( m_fTarget - m_fCurrent ) / m_fApproachSeconds : 0;
	if( m_fApproachSeconds <= 0 )
		m_fCurrent = m_fTarget;
}

void RollingNumbers::RefreshText()
{
	SetText( ssprintf( m_sFormat.c_str(), (double) m_fCurrent ) );
}

void RollingNumbers::Update( float fDeltaTime )
{
	if( m_fCurrent != m_fTarget )
	{
		// The speed is negative when counting down, but the step is a size: 500 per second over
		// 0.016 seconds moves by 8.
		ApproachValue( m_fCurrent, m_fTarget, fabsf( m_fSpeed ) * fDeltaTime );
		RefreshText();
	}
	BitmapText::Update( fDeltaTime );
}

void RollingNumbers::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	BitmapText::LoadFromNode( sDir, pNode );
	CStdString sFormat;
	if( pNode->GetAttrValue( "Format", sFormat ) && !SetFormat( sFormat ) )
		LOG->Warn( "RollingNumbers in '%s': the format \"%s\" is not one number format; using \"%s\"", sDir.c_str(), sFormat.c_str(), m_sFormat.c_str() );
	pNode->GetAttrValue( "ApproachSeconds", m_fApproachSeconds );
	CStdString sTarget;
	if( pNode->GetAttrValue( "TargetNumber", sTarget ) )
		SetTarget( LuaHelpers::RunExpressionF( sTarget ) );
	RefreshText();
}

void RollingNumbers::PushSelf( lua_State *L )
{
	LuaBinding<RollingNumbers>::PushSelf( L, this );
}

namespace
{
const LuaMethod<RollingNumbers> g_RollingNumbersMethods[] = {
	{ nullptr, nullptr }
};

Actor *CreateRollingNumbers( const CStdString &sDir, const XmlNode *pNode )
{
	RollingNumbers *p = new RollingNumbers;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_LUA_DERIVED_CLASS( RollingNumbers, BitmapText, g_RollingNumbersMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "RollingNumbers", &CreateRollingNumbers )

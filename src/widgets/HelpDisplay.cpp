/*
 * Runs a text through a list of tips by countdown and lets theme scripts set and read that list.
 * SetTips stores both lists, zeroes the countdown and calls Update; Update alone puts tips on
 * screen and moves the index on. The Lua functions check their arguments, then go through the same
 * SetTips and GetTips as engine code. Static initialisers hook the class up to the menu element
 * factory, Lua and actor files.
 */
#include "core/global.h"
#include "widgets/HelpDisplay.h"
#include "actors/ActorUtil.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include "themes/ThemeManager.h"
#include <lua.hpp>

void HelpDisplay::Load( const CStdString &sMetricsGroup )
{
	m_fTipShowTime = THEME->GetMetricF( sMetricsGroup, "TipShowTime" );
	RunCommands( THEME->GetMetric( sMetricsGroup, "TipOnCommand" ) );
	LoadFromFont( THEME->GetPathF( sMetricsGroup + " text" ) );
	m_fSecsUntilSwitch = m_fTipShowTime;
}

void HelpDisplay::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	BitmapText::LoadFromNode( sDir, pNode );
	const char *szGroup = MetricsGroupForNode();
	if( THEME->HasMetric( szGroup, "TipShowTime" ) )
		m_fTipShowTime = THEME->GetMetricF( szGroup, "TipShowTime" );
}

void HelpDisplay::SetTips( const std::vector<CStdString> &asTips, const std::vector<CStdString> &asTipsAlt )
{
	ASSERT( asTips.size() == asTipsAlt.size() );
	if( asTips == m_arrayTips && asTipsAlt == m_arrayTipsAlt )
		return;

	// Update returns early on an empty list, so the old tip is cleared here or it would stay on
	// screen.
	SetText( "" );
	m_arrayTips = asTips;
	m_arrayTipsAlt = asTipsAlt;
	m_iCurTipIndex = 0;
	// A spent countdown makes the Update( 0 ) below show tip 0 at once instead of after a full tip
	// time.
	m_fSecsUntilSwitch = 0;
	Update( 0 );
}

void HelpDisplay::Update( float fDeltaTime )
{
	// Time spent hibernating is not tip time.
	const float fHibernate = GetHibernate();
	BitmapText::Update( fDeltaTime );

	if( m_arrayTips.empty() )
		return;

	// With 0.2 seconds of hibernation left, a 0.5 second frame takes only 0.3 off the countdown.
	m_fSecsUntilSwitch = std::max( 0.0f, m_fSecsUntilSwitch - std::max( 0.0f, fDeltaTime - fHibernate ) );
	if( m_fSecsUntilSwitch > 0 )
		return;

	m_fSecsUntilSwitch = m_fTipShowTime;
	SetText( m_arrayTips[m_iCurTipIndex], m_arrayTipsAlt[m_iCurTipIndex] );
	// The index names the tip to show next, not the one on screen: with three tips it runs 0, 1,
	// 2, 0.
	m_iCurTipIndex = ( m_iCurTipIndex + 1 ) % (int) m_arrayTips.size();
}

void HelpDisplay::PushSelf( lua_State *L )
{
	LuaBinding<HelpDisplay>::PushSelf( L, this );
}

namespace
{
void ReadStrings( lua_State *L, int iArg, std::vector<CStdString> &asOut )
{
	const int iSize = (int) lua_objlen( L, iArg );
	for( int i = 1; i <= iSize; ++i )
	{
		lua_rawgeti( L, iArg, i );
		const char *s = lua_tostring( L, -1 );
		// A value Lua cannot turn into a string becomes an empty tip, so later tips keep their
		// index and still match their alternates.
		asOut.push_back( s ? s : "" );
		lua_pop( L, 1 );
	}
}

int LuaSetTips( HelpDisplay *p, lua_State *L )
{
	if( !lua_istable( L, 1 ) )
		return LuaArgs::Raise( L, 1, "table expected" );
	const bool bAlt = LuaArgs::IsGiven( L, 2 );
	if( bAlt && !lua_istable( L, 2 ) )
		return LuaArgs::Raise( L, 2, "table or nil expected" );
	// Theme code must not reach the assertion of the engine's own calls.
	// Checked before any list is built: a Lua error unwinds no C++ frame.
	const int iTips = (int) lua_objlen( L, 1 ), iAlt = (int) lua_objlen( L, bAlt ? 2 : 1 );
	if( iTips != iAlt )
		return luaL_error( L, "settips: %d tips but %d alternate tips", iTips, iAlt );
	std::vector<CStdString> asTips, asAlt;
	ReadStrings( L, 1, asTips );
	ReadStrings( L, bAlt ? 2 : 1, asAlt );
	p->SetTips( asTips, asAlt );
	return 0;
}

int LuaGetTips( HelpDisplay *p, lua_State *L )
{
	std::vector<CStdString> asTips, asAlt;
	p->GetTips( asTips, asAlt );
	LuaHelpers::CreateTableFromArray( asTips, L );
	LuaHelpers::CreateTableFromArray( asAlt, L );
	return 2;
}

const LuaMethod<HelpDisplay> g_HelpDisplayMethods[] = {
	{ "settips", LuaSetTips },
	{ "gettips", LuaGetTips },
	{ nullptr, nullptr }
};

Actor *CreateHelpDisplay( const CStdString &sDir, const XmlNode *pNode )
{
	HelpDisplay *p = new HelpDisplay;
	p->LoadFromNode( sDir, pNode );
	return p;
}

const bool g_bRegistered = ( MENUELEMENTS().MakeHelp = [] { return static_cast<MenuElementSeams::Help *>( new HelpDisplay ); }, true );
}

REGISTER_LUA_DERIVED_CLASS( HelpDisplay, BitmapText, g_HelpDisplayMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "HelpDisplay", &CreateHelpDisplay )

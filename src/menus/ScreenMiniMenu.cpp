/*
 * Turns a MenuDef into option rows and hands the answers back through two static members. The
 * maker registered at start-up constructs the screen and calls LoadMenu, which does the base Init
 * itself. Every row change exports all answers again and then asks the rows' callbacks whether
 * they are enabled. Leaving pops the screen with the message the caller gave for that way out.
 */
#include "core/global.h"
#include "menus/ScreenMiniMenu.h"
#include "core/RageLog.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "themes/FontCharAliases.h"
#include "themes/ThemeManager.h"
#include <algorithm>

const ScreenMessage SM_GoToOK = ScreenMessageHelpers::ToScreenMessage( "SM_GoToOK" );
const ScreenMessage SM_GoToCancel = ScreenMessageHelpers::ToScreenMessage( "SM_GoToCancel" );

int ScreenMiniMenu::s_iLastRowCode = -1;
std::vector<int> ScreenMiniMenu::s_viLastAnswers;

namespace
{
Screen *MakeMiniMenu( const MenuDef *pDef, ScreenMessage smOK, ScreenMessage smCancel )
{
	ScreenMiniMenu *p = new ScreenMiniMenu( pDef->sClassName );
	p->LoadMenu( pDef, smOK, smCancel );
	return p;
}
// The comma expression makes the registration run during static initialisation; the bool exists
// just to carry it.
const bool g_bRegistered = ( ScreenManager::SetMiniMenuMaker( &MakeMiniMenu ), true );

bool IsPlayerEnabled( PlayerNumber pn )
{
	return GAMESTATE ? GAMESTATE->IsPlayerEnabled( pn ) : pn == PLAYER_1;
}

PlayerNumber MasterPlayer()
{
	if( GAMESTATE && GAMESTATE->m_MasterPlayerNumber != PLAYER_INVALID )
		return GAMESTATE->m_MasterPlayerNumber;
	return PLAYER_1;
}

CStdString Aliased( CStdString s )
{
	FontCharAliases::ReplaceMarkers( s );
	return s;
}
}

ScreenMiniMenu::ScreenMiniMenu( const CStdString &sName ): ScreenOptions( sName )
{
}

ScreenMiniMenu::~ScreenMiniMenu()
{
	if( m_pBackground )
	{
		// The screen owns the background, so it is taken off the child list before it is deleted
		// and no dangling pointer stays there.
		RemoveChild( m_pBackground );
		delete m_pBackground;
	}
}

void ScreenMiniMenu::LoadMenu( const MenuDef *pDef, ScreenMessage smSendOnOK, ScreenMessage smSendOnCancel )
{
	ScreenOptions::Init();

	m_pBackground = ScreenElement::Load( EC_BGANIMATIONS, pDef->sClassName, "background", "Background" );
	m_pBackground->SetDrawOrder( -200 );
	AddChild( m_pBackground );
	m_pBackground->PlayCommand( "On" );
	SortByDrawOrder();

	m_smSendOnOK = smSendOnOK;
	m_smSendOnCancel = smSendOnCancel;
	m_bDrawScreensBelow = true;

	const int iEditMode = THEME->GetMetricI( "Common", "EditMode" );
	m_vMenuRows.clear();
	// Rows that need a higher edit mode are dropped here, so row numbers from now on index
	// m_vMenuRows and not pDef->rows. If the second of three rows is dropped, the third becomes
	// row 1.
	for( const MenuRowDef &r: pDef->rows )
		if( r.emShowIn <= iEditMode )
			m_vMenuRows.push_back( r );

	std::vector<OptionRowDefinition> defs;
	for( const MenuRowDef &r: m_vMenuRows )
	{
		OptionRowDefinition def;
		def.name = Aliased( r.sName );
		// Emptied first, so that a disabled row ends with no player at all.
		def.enabledForPlayers.clear();
		if( r.bEnabled )
			for( int p = 0; p < NUM_PLAYERS; ++p )
				if( IsPlayerEnabled( (PlayerNumber) p ) )
					def.enabledForPlayers.insert( (PlayerNumber) p );
		def.selectType = SELECT_ONE;
		def.layoutType = LAYOUT_SHOW_ONE_IN_ROW;
		def.bOneChoiceForAllPlayers = true;
		def.bExportOnChange = false;
		for( const CStdString &s: r.choices )
			def.choices.push_back( Aliased( s ) );
		defs.push_back( def );
	}
	// Set wants one handler per row; these are null because the values pass through ImportOptions
	// and ExportOptions below.
	Set( Together, defs, std::vector<OptionRowHandler *>( defs.size(), nullptr ) );
}

void ScreenMiniMenu::ImportOptions( int iRow, const std::vector<PlayerNumber> & )
{
	const MenuRowDef &r = m_vMenuRows[iRow];
	// Without choices the upper bound below would be -1, and std::clamp needs a range that is not
	// reversed.
	if( r.choices.empty() )
		return;
	// A default past the choices would select nothing there is.
	GetRow( iRow ).SelectOnlyShared( std::clamp( r.iDefaultChoice, 0, (int) r.choices.size() - 1 ) );
}

void ScreenMiniMenu::ExportOptions( int iRow, const std::vector<PlayerNumber> & )
{
	if( iRow == GetCurrentRow( PLAYER_1 ) )
		s_iLastRowCode = m_vMenuRows[iRow].iRowCode;
	s_viLastAnswers.resize( m_vMenuRows.size(), 0 );
	s_viLastAnswers[iRow] = GetRow( iRow ).GetSharedFirstSelection( true );
}

void ScreenMiniMenu::AfterChangeRow( PlayerNumber pn )
{
	ScreenOptions::AfterChangeRow( pn );

	// Export comes before the callbacks, so a pfnEnabled that reads s_viLastAnswers sees the
	// choices as they now stand.
	const std::vector<PlayerNumber> vpns = { MasterPlayer() };
	for( int i = 0; i < GetNumRows(); ++i )
		ExportOptions( i, vpns );

	for( int i = 0; i < GetNumRows(); ++i )
	{
		const MenuRowDef &r = m_vMenuRows[i];
		// A row without a callback keeps the state LoadMenu gave it.
		if( r.pfnEnabled == nullptr )
			continue;
		OptionRowDefinition &def = GetRow( i ).GetRowDef();
		def.enabledForPlayers.clear();
		if( r.pfnEnabled() )
			def.enabledForPlayers.insert( MasterPlayer() );
	}
	RefreshRowsEnabled();
}

void ScreenMiniMenu::GoToNextScreen()
{
	if( LOG )
		LOG->Trace( "Leaving MiniMenu internal (OK)" );
	if( SCREENMAN )
		SCREENMAN->PopTopScreen( m_smSendOnOK );
}

void ScreenMiniMenu::GoToPrevScreen()
{
	if( LOG )
		LOG->Trace( "Leaving MiniMenu internal (Cancel)" );
	if( SCREENMAN )
		SCREENMAN->PopTopScreen( m_smSendOnCancel );
}

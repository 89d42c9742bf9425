/*
 * Leaves the option rows to ScreenOptionsMaster and adds the fail type flag and the navigation.
 * While editing, the screen lies on top of another one, so both directions pop it with
 * SM_BackFromSongOptions; otherwise the theme names the screen to go to.
 */
#include "core/global.h"
#include "menus/ScreenSongOptions.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "themes/ThemeManager.h"

AutoScreenMessage( SM_BackFromSongOptions );

REGISTER_SCREEN_CLASS( ScreenSongOptions );

ScreenSongOptions::ScreenSongOptions( const CStdString &sName ): ScreenOptionsMaster( sName )
{
	if( LOG )
		LOG->Trace( "ScreenSongOptions::ScreenSongOptions()" );
}

void ScreenSongOptions::Init()
{
	ScreenOptionsMaster::Init();
	if( PREFSMAN->m_iShowSongOptions == -1 )
	{
		// Asked for on the player options: the two screens flow as one.
		m_In.Load( THEME->GetPathB( "ScreenSongOptions option in" ) );
		m_In.StartTransitioning( SM_None );
	}
}

void ScreenSongOptions::ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns )
{
	// Must be read before the base class writes the row to the game state. The flag is only ever
	// set here, so changing the fail type back does not clear it.
	const int iOld = GAMESTATE->m_SongOptions.m_FailType;
	ScreenOptionsMaster::ExportOptions( iRow, vpns );
	if( GAMESTATE->m_SongOptions.m_FailType != iOld )
		GAMESTATE->m_bChangedFailType = true;
}

void ScreenSongOptions::GoToNextScreen()
{
	if( GAMESTATE->m_bEditing )
		SCREENMAN->PopTopScreen( SM_BackFromSongOptions );
	else
		SCREENMAN->SetNewScreen( THEME->GetMetric( "ScreenSongOptions", "NextScreen" ) );
}

void ScreenSongOptions::GoToPrevScreen()
{
	if( GAMESTATE->m_bEditing )
	{
		SCREENMAN->PopTopScreen( SM_BackFromSongOptions );
		return;
	}
	SCREENMAN->DeletePreparedScreens();
	SCREENMAN->SetNewScreen( THEME->GetMetric( "ScreenSongOptions", "PrevScreen" ) );
}

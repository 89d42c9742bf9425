/*
 * Prepares a random allowed style, lets ScreenJukebox set up the song, and ends on a timer or when
 * the notes end. Init puts the style and play mode in place before it calls ScreenJukebox::Init;
 * with no style or no song it moves on at once. Each of these endings passes through
 * SM_GoToNextScreen, which resets the game state and restores the normal volume.
 */
#include "core/global.h"
#include "menus/ScreenDemonstration.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "menus/ScreenAttract.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cstdlib>

REGISTER_SCREEN_CLASS( ScreenDemonstration );

AutoScreenMessage( SM_NotesEnded );
static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;

ScreenDemonstration::ScreenDemonstration( const CStdString &sName ):
	ScreenJukebox( sName )
{
	m_bDemonstration = true;
}

static StyleType StyleTypeNamed( const CStdString &sName )
{
	for( int i = 0; i < NUM_STYLE_TYPES; ++i )
		if( sName.CompareNoCase( StyleTypeToString( (StyleType) i ) ) == 0 )
			return (StyleType) i;
	// A misspelt type in the theme stops the program instead of being skipped.
	FAIL_M( "ScreenDemonstration: \"" + sName + "\" in AllowStyleTypes is no style type" );
	return STYLE_TYPE_INVALID;
}

void ScreenDemonstration::Init()
{
	// This class is not a ScreenAttract, so it has to ask for the attract volume itself.
	ScreenAttract::SetAttractVolume( true );

	std::vector<CStdString> asTypes;
	split( THEME->GetMetric( GetName(), "AllowStyleTypes" ), ",", asTypes, true );
	std::vector<StyleType> vTypes;
	for( CStdString s: asTypes )
	{
		TrimLeft( s );
		TrimRight( s );
		if( !s.empty() )
			vTypes.push_back( StyleTypeNamed( s ) );
	}

	std::vector<const Style *> vStyles;
	GameManager::GetDemonstrationStylesForGame( GAMESTATE->GetCurrentGame(), vStyles );
	// A game without any demonstration style is fatal, but one whose styles are all filtered out
	// below merely skips this screen.
	if( vStyles.empty() )
		FAIL_M( "ScreenDemonstration: the game has no demonstration style" );
	// Keeps only the styles whose type is listed; an empty "AllowStyleTypes" therefore leaves
	// none.
	vStyles.erase( std::remove_if( vStyles.begin(), vStyles.end(), [&]( const Style *p ) {
		return std::find( vTypes.begin(), vTypes.end(), p->m_StyleType ) == vTypes.end(); } ), vStyles.end() );
	if( vStyles.empty() )
	{
		HandleScreenMessage( SM_GoToNextScreen );
		return;
	}
	GAMESTATE->m_pCurStyle.Set( vStyles[rand() % vStyles.size()] );
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;

	ScreenJukebox::Init();
	if( !HasSong() )
	{
		HandleScreenMessage( SM_GoToNextScreen );
		return;
	}
	SortByDrawOrder();
	// Has to come before the post below, or it would throw away the timer that ends the screen.
	ClearMessageQueue();
	GAMESTATE->m_bPastHereWeGo = true;
	SetPlayState( PLAYSTATE_PLAYING );
	PostScreenMessage( SM_BeginFadingOut, THEME->GetMetricF( GetName(), "SecondsToShow" ) );
}

void ScreenDemonstration::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_NotesEnded || sm == SM_BeginFadingOut )
	{
		// The end of the notes and the timer can both arrive; only the first starts the fade.
		if( !m_Out.IsTransitioning() )
			StartTransitioning( SM_GoToNextScreen );
	}
	else if( sm == SM_GoToNextScreen )
	{
		GAMESTATE->Reset();
		ScreenAttract::SetAttractVolume( false );
		SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "NextScreen" ) );
	}
	else
		ScreenJukebox::HandleScreenMessage( sm );
}

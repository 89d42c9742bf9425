/*
 * Shows the course menu with an explanation text and passes the player's presses on to it. The
 * menu, a child of the screen, takes the moves and the choices; the screen adds the theme's text
 * and music in Init and picks where to go when it closes. Start is ignored during a transition,
 * while back cancels and stops the music. Messages reach the menu first and then the screen.
 */
#include "core/global.h"
#include "editor/ScreenEditCoursesMenu.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenEditCoursesMenu );

ScreenEditCoursesMenu::ScreenEditCoursesMenu( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	if( LOG )
		LOG->Trace( "ScreenEditCoursesMenu::ScreenEditCoursesMenu()" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( !GAMESTATE->m_bSideIsJoined[p] )
			GAMESTATE->JoinPlayer( (PlayerNumber) p );
}

ScreenEditCoursesMenu::~ScreenEditCoursesMenu()
{
	if( LOG )
		LOG->Trace( "ScreenEditCoursesMenu::~ScreenEditCoursesMenu()" );
}

void ScreenEditCoursesMenu::Init()
{
	ScreenWithMenuElements::Init();
	m_Menu.SetXY( 0, 0 );
	AddChild( &m_Menu );

	m_textExplanation.SetName( "Explanation" );
	m_textExplanation.LoadFromFont( THEME->GetPath( EC_FONTS, "Common", "normal" ) );
	ActorUtil::SetXYAndOnCommand( &m_textExplanation, m_sName, this );
	m_textExplanation.SetText( THEME->GetMetric( m_sName, "ExplanationText" ) );
	AddChild( &m_textExplanation );

	// Sorts once both children are added; a child added later would need another sort.
	SortByDrawOrder();
	if( SOUND )
		SOUND->PlayMusic( THEME->GetPath( EC_SOUNDS, "ScreenEditCoursesMenu", "music" ), true );
}

void ScreenEditCoursesMenu::HandleScreenMessage( ScreenMessage sm )
{
	m_Menu.HandleScreenMessage( sm );
	// Both ways out lead to "NextScreen".
	if( sm == SM_ToNextScreen || sm == SM_ToPrevScreen )
		SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "NextScreen" ) );
	else
		ScreenWithMenuElements::HandleScreenMessage( sm );
}

void ScreenEditCoursesMenu::MenuUp( PlayerNumber )
{
	m_Menu.Up();
}

void ScreenEditCoursesMenu::MenuDown( PlayerNumber )
{
	m_Menu.Down();
}

void ScreenEditCoursesMenu::MenuLeft( PlayerNumber, InputEventType type )
{
	// Presses and repeats both step the menu; without the test, letting go would step it once
	// more.
	if( type != IET_RELEASE )
		m_Menu.Left();
}

void ScreenEditCoursesMenu::MenuRight( PlayerNumber, InputEventType type )
{
	if( type != IET_RELEASE )
		m_Menu.Right();
}

void ScreenEditCoursesMenu::MenuStart( PlayerNumber )
{
	if( IsTransitioning() )
		return;
	m_Menu.Start();
}

void ScreenEditCoursesMenu::MenuBack( PlayerNumber )
{
	Cancel( SM_ToPrevScreen );
	if( SOUND )
		SOUND->StopMusic();
}

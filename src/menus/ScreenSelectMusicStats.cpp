// The statistics widgets of the music selection: the radar (or mountain
// graph) of the chosen charts, the difficulty list with the players'
// cursors, the course contents of a course and each player's pane.

#include "core/global.h"
#include "menus/ScreenSelectMusic.h"
#include "actors/ActorUtil.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"

namespace
{
// Tells whether the wheel lists courses under this sort; RefreshStatsForSort uses it to leave the
// difficulty list alone then.
bool IsCourseSort( SortOrder so )
{
	return so == SORT_ALL_COURSES || so == SORT_NONSTOP || so == SORT_ONI || so == SORT_ENDLESS;
}
}

void ScreenSelectMusic::LoadGrooveWidgets()
{
	// Created and updated either way; drawn only when the theme shows them.
	AddElement( m_GrooveRadar, "Radar" );
	m_GrooveRadar.SetVisible( SHOW_RADAR );
	AddElement( m_GrooveGraph, "Graph" );
	m_GrooveGraph.SetVisible( SHOW_GRAPH );
}

void ScreenSelectMusic::LoadListWidgets()
{
	// The lists are loaded only when the theme asks for them, so code that touches one later has
	// to test the same switch first.
	if( SHOW_DIFFICULTY_LIST )
	{
		m_DifficultyList.SetName( "DifficultyList" );
		m_DifficultyList.Load();
		AddElement( m_DifficultyList, "DifficultyList" );
		m_DifficultyList.PlayCommand( "On" );
	}
	if( SHOW_COURSE_CONTENTS )
	{
		m_CourseContentsList.SetName( "CourseContents" );
		m_CourseContentsList.Load();
		AddElement( m_CourseContentsList, "CourseContents" );
		// Shown only while a course sort is on.
		if( m_InfoMode != 1 )
		{
			m_CourseContentsList.PlayCommand( "Hide" );
			// Jumps to the end of the Hide command, so the list starts out hidden instead of being
			// seen to animate away.
			m_CourseContentsList.FinishTweening();
		}
	}
}

void ScreenSelectMusic::LoadPaneDisplay( PlayerNumber pn )
{
	if( !SHOW_PANES )
		return;
	const CStdString sName = ssprintf( "PaneDisplayP%d", pn + 1 );
	m_PaneDisplay[pn].SetName( sName );
	m_PaneDisplay[pn].Load( "PaneDisplay", pn );
	AddElement( m_PaneDisplay[pn], sName );
}

// Reads the steps back from the game state, so m_pCurSteps has to be set before the call; it may
// be null when the song has no charts.
void ScreenSelectMusic::RefreshStatsForSteps( PlayerNumber pn )
{
	m_GrooveRadar.SetFromSteps( pn, GAMESTATE->m_pCurSteps[pn].Get() );
	if( SHOW_PANES )
		m_PaneDisplay[pn].SetFromGameState( GAMESTATE->m_SortOrder );
}

void ScreenSelectMusic::RefreshStatsForTrail( PlayerNumber pn )
{
	// Trails give the radar nothing here; null steps replace the values of the song chosen before.
	m_GrooveRadar.SetFromSteps( pn, nullptr );
	if( SHOW_PANES )
		m_PaneDisplay[pn].SetFromGameState( GAMESTATE->m_SortOrder );
	if( SHOW_COURSE_CONTENTS )
		m_CourseContentsList.SetFromGameState();
}

// The list is shared by the players, so OnStepsSelectionChanged calls this once, after its loop
// over them.
void ScreenSelectMusic::RefreshStatsForSelection()
{
	if( SHOW_DIFFICULTY_LIST )
		m_DifficultyList.ShowCurrentSong();
}

void ScreenSelectMusic::RefreshStatsForSort()
{
	const SortOrder so = GAMESTATE->m_SortOrder;
	if( SHOW_PANES )
		for( PlayerNumber pn: HumanPlayers() )
			m_PaneDisplay[pn].SetFromGameState( so );
	// With SORT_NONSTOP, for instance, the panes are refreshed but the list is not brought up.
	if( SHOW_DIFFICULTY_LIST && so != SORT_MODE_MENU && !IsCourseSort( so ) )
		m_DifficultyList.ShowList();
}

void ScreenSelectMusic::ShowStatsStepsInfo( bool bAnimate )
{
	m_GrooveRadar.StopTweening();
	m_GrooveGraph.StopTweening();
	m_GrooveRadar.PlayTweenOn();
	if( !SHOW_DIFFICULTY_LIST )
		return;
	if( bAnimate )
		m_DifficultyList.PlayCommand( "On" );
	else
		m_DifficultyList.ShowList();
}

void ScreenSelectMusic::HideStatsStepsInfo( bool bAnimate )
{
	m_GrooveRadar.PlayTweenOff();
	if( !SHOW_DIFFICULTY_LIST )
		return;
	if( bAnimate )
		m_DifficultyList.PlayCommand( "Off" );
	else
		m_DifficultyList.HideList();
}

void ScreenSelectMusic::ShowStatsCourseContents( bool bShow )
{
	if( !SHOW_COURSE_CONTENTS )
		return;
	if( bShow )
	{
		// Height and contents are set before the Show command plays, so it animates the course
		// that is current now.
		m_CourseContentsList.SetZoomY( 1 );
		m_CourseContentsList.SetFromGameState();
	}
	m_CourseContentsList.PlayCommand( bShow ? "Show" : "Hide" );
}

// Hands out pointers to members: the screen keeps ownership. The two lists are left out, as they
// are moved by their own commands.
void ScreenSelectMusic::AddStatsTweenedElements( std::vector<Actor *> &v )
{
	v.push_back( &m_GrooveRadar );
	v.push_back( &m_GrooveGraph );
	if( SHOW_PANES )
		for( PlayerNumber pn: HumanPlayers() )
			v.push_back( &m_PaneDisplay[pn] );
}

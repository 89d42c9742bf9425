/*
 * Stacks the bars around the actor's origin and runs a theme command on each to show whether a
 * chart exists. A bar's index serves both as its frame in the graphic and as the difficulty it
 * stands for, so the two orders must agree.
 */
#include "core/global.h"
#include "widgets/DifficultyDisplay.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"

namespace
{
// Shared by every display and read again with the theme; made by the first
// display, so themes without one need not define them.
const ThemeMetric<apActorCommands> &IconCommand( bool bOn )
{
	static ThemeMetric<apActorCommands> s_On( "DifficultyDisplay", "IconOnCommand" );
	static ThemeMetric<apActorCommands> s_Off( "DifficultyDisplay", "IconOffCommand" );
	return bOn ? s_On : s_Off;
}
}

DifficultyDisplay::DifficultyDisplay()
{
	// Called for its side effect: both metrics are created now, not at the first Show call.
	IconCommand( true );
	float fTotalHeight = 0;
	for( int i = 0; i < NUM_BARS; ++i )
	{
		Sprite &bar = m_difficulty[i];
		bar.Load( THEME->GetPathG( ssprintf( "DifficultyDisplay bar %dx1", NUM_DIFFICULTIES ) ) );
		bar.SetState( i );
		bar.EnableAnimation( false );
		AddChild( &bar );
		fTotalHeight += bar.GetUnzoomedHeight();
	}
	// The total height is needed before the first bar can be placed: five bars of 20 start at -50
	// and end with one at 30.
	float fY = -fTotalHeight / 2;
	for( int i = 0; i < NUM_BARS; ++i )
	{
		Sprite &bar = m_difficulty[i];
		bar.SetHorizAlign( align_left );
		bar.SetY( fY );
		fY += bar.GetUnzoomedHeight();
	}
}

void DifficultyDisplay::ShowSongCharts( const Song *pSong, StepsType st )
{
	for( int i = 0; i < NUM_BARS; ++i )
	{
		// A null song turns every bar off, as ShowNoSong does.
		const bool bHas = pSong && pSong->HasStepsTypeAndDifficulty( st, (Difficulty) i );
		m_difficulty[i].RunCommands( IconCommand( bHas ).GetValue() );
	}
}

void DifficultyDisplay::ShowNoSong()
{
	for( int i = 0; i < NUM_BARS; ++i )
		m_difficulty[i].RunCommands( IconCommand( false ).GetValue() );
}

/*
 * Describes the music selection screen in one line, joining the wheel's selected row, a part for
 * each human player, the machine rank and the pending load flags. The row and rank come from the
 * screen, the charts from GAMESTATE. Nothing is changed by the call.
 */
#include "core/global.h"
#include "SelectMusicReport.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "menus/ScreenSelectMusic.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/Trail.h"

namespace
{
// A song, portal or course row whose pointer is null still prints its kind, with an empty title,
// such as portal "".
CStdString RowText( MusicWheel &w )
{
	switch( w.GetSelectedType() )
	{
	case TYPE_SECTION: return ssprintf( "section \"%s\"", w.GetSelectedSection().c_str() );
	case TYPE_SONG:
	case TYPE_PORTAL:
	{
		const Song *p = w.GetSelectedSong();
		return ssprintf( "%s \"%s\"", w.GetSelectedType() == TYPE_SONG ? "song" : "portal", p ? p->GetDisplayFullTitle().c_str() : "" );
	}
	case TYPE_COURSE:
	{
		const Course *p = w.GetSelectedCourse();
		return ssprintf( "course \"%s\"", p ? p->GetDisplayFullTitle().c_str() : "" );
	}
	case TYPE_ROULETTE: return "roulette";
	case TYPE_RANDOM: return "random";
	case TYPE_SORT: return "sort";
	default: return "other";
	}
}

// A current trail wins over current steps, and with neither the chart reads "none". Player index 0
// with Medium steps of meter 5 starts as " P1 Medium 5 score".
CStdString PlayerText( const ScreenSelectMusic &s, PlayerNumber pn )
{
	CStdString sChart = "none";
	if( const Trail *t = GAMESTATE->m_pCurTrail[pn].Get() )
		sChart = CourseDifficultyToString( t->m_CourseDifficulty );
	else if( const Steps *p = GAMESTATE->m_pCurSteps[pn].Get() )
		sChart = ssprintf( "%s %d%s", DifficultyToString( p->GetDifficulty() ).c_str(), p->GetMeter(), p->IsAutogen() ? " autogen" : "" );
	return ssprintf( " P%d %s score \"%s\"", pn + 1, sChart.c_str(), s.GetScoreText( pn ).GetText().c_str() );
}
}

CStdString SelectMusicReport( Screen *pScreen )
{
	ScreenSelectMusic *p = dynamic_cast<ScreenSelectMusic *>( pScreen );
	if( p == nullptr )
		return CStdString();
	CStdString s = "music " + RowText( p->GetWheel() );
	for( PlayerNumber pn: AllPlayers() )
		if( GAMESTATE->IsHumanPlayer( pn ) )
			s += PlayerText( *p, pn );
	const SelectMusicPending &pend = ScreenSelectMusic::Pending();
	s += ssprintf( " rank \"%s\" pending cdtitle %d banner %d preview %d", p->GetMachineRank().GetText().c_str(), pend.bCDTitle,
		pend.bBanner, pend.bPreview );
	return s;
}

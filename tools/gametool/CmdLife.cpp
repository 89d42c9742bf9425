// gametool life and tug: a life meter of the theme fed judgments and song
// events, printing what the meter answers after each.

#include "CoreTool.h"
#include "ToolThemeSession.h"
#include "core/global.h"
#include "config/Preference.h"
#include "core/RageUtil.h"
#include "gameplay/CombinedLifeMeterTug.h"
#include "gameplay/LifeMeterBar.h"
#include "gameplay/LifeMeterBattery.h"
#include "gameplay/LifeMeterTime.h"
#include "gamestate/GameState.h"
#include "gamestate/StatsManager.h"
#include "songs/Course.h"
#include <cstdlib>
#include <memory>

namespace
{
// Printed on bad arguments and also passed to g_Life as its help, so an option or event is
// described only here.
const char *const LIFE_USAGE = "life bar|battery|time [--root DIR] [--args ARGS] [--theme T] [--drain normal|norecover|suddendeath] "
	"[--lives N] [--gain S,...] [--pref NAME=V]... EVENT...   (EVENT: a judgment (Marvelous .. Miss, HitMine, NG, OK), "
	"load, songend, clock=S, nonstop=CLEARED,TOTAL,PROGRESSIVE, set=LIFE)";
const char *const TUG_USAGE = "tug [--root DIR] [--args ARGS] [--theme T] [--start V] P1:JUDGMENT|P2:JUDGMENT...";

// Succeeds only when strtof uses up the whole string: "0.5" passes, while "" and "0.5x" fail. f is
// written even on failure, so callers must check the result before using it.
bool ParseFloat( const std::string &s, float &f )
{
	char *pEnd = nullptr;
	f = strtof( s.c_str(), &pEnd );
	return pEnd != s.c_str() && *pEnd == '\0';
}

// A tap score or a hold result by its name ("Marvelous", "NG", ...).
bool ParseJudgment( const std::string &s, TapNoteScore &tns, HoldNoteScore &hns )
{
	// Hold results are tried first, and on success exactly one of the two outputs is set, which is
	// how callers tell them apart: "NG" gives HNS_NG with TNS_NONE, "Miss" gives a tap score with
	// HNS_NONE.
	tns = TNS_NONE;
	hns = StringToHoldNoteScore( s );
	if( hns == HNS_NG || hns == HNS_OK )
		return true;
	hns = HNS_NONE;
	tns = StringToTapNoteScore( s );
	// An avoided mine and the "none" score are real names but not accepted as judgments. Life then
	// tries such a word as another kind of event.
	return tns != TNS_INVALID && tns != TNS_NONE && tns != TNS_AVOID_MINE;
}

// Prints one line for an event: the values each meter has, plus one figure that depends on the
// meter's class, found by dynamic_cast. The "exhausted" value comes from player 1's stage
// statistics in STATSMAN, not from the meter, so both must exist.
void PrintState( const std::string &sEvent, const LifeMeter &m, const char *szKind )
{
	CStdString sKind;
	if( const LifeMeterBar *pBar = dynamic_cast<const LifeMeterBar *>( &m ) )
		sKind = ssprintf( "difficulty %g", pBar->GetLifeDifficulty() );
	else if( const LifeMeterBattery *pBattery = dynamic_cast<const LifeMeterBattery *>( &m ) )
		sKind = ssprintf( "lives %d \"%s\"", pBattery->GetLivesLeft(), pBattery->GetLivesText().c_str() );
	else if( const LifeMeterTime *pTime = dynamic_cast<const LifeMeterTime *>( &m ) )
		sKind = ssprintf( "seconds %g", pTime->GetLifeSeconds() );
	const PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
	printf( "%s: %s life %g %s; danger %d hot %d failing %d; exhausted %d\n", sEvent.c_str(), szKind, m.GetLife(),
		sKind.c_str(), m.IsInDanger(), m.IsHot(), m.IsFailing(), pss.bLifeExhausted );
}

// Reads all options before starting the session, so a usage error costs no theme start. It then
// sets preferences, song options and the course, loads the chosen meter, and plays the events in
// order with a state line after each. Events are only collected at first; a wrong one shows up
// when its turn comes.
int Life( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	// The session gets the copy before the loop below reads it. That loop has no branch for
	// --root, --args or --theme and would refuse them if they were still in the list.
	ToolThemeSession session( args );
	if( args.empty() || ( args[0] != "bar" && args[0] != "battery" && args[0] != "time" ) )
		return CoreToolUsage( LIFE_USAGE );
	const std::string sKind = args[0];
	int iDrain = SongOptions::DRAIN_NORMAL, iLives = 4;
	std::vector<float> afGain;
	std::vector<std::pair<CStdString, CStdString>> aPrefs;
	std::vector<std::string> aEvents;
	for( size_t i = 1; i < args.size(); ++i )
	{
		const std::string &a = args[i];
		const bool bValue = i + 1 < args.size();
		if( a == "--drain" && bValue )
		{
			const std::string &v = args[++i];
			// -1 marks a word that is none of the three.
			iDrain = v == "normal" ? SongOptions::DRAIN_NORMAL : v == "norecover" ? SongOptions::DRAIN_NO_RECOVER :
				v == "suddendeath" ? SongOptions::DRAIN_SUDDEN_DEATH : -1;
			if( iDrain < 0 )
				return CoreToolUsage( LIFE_USAGE );
		}
		else if( a == "--lives" && bValue )
			iLives = atoi( args[++i].c_str() );
		else if( a == "--gain" && bValue )
		{
			std::vector<CStdString> as;
			split( CStdString( args[++i] ), ",", as );
			for( const CStdString &s: as )
			{
				float f;
				if( !ParseFloat( s, f ) )
					return CoreToolUsage( LIFE_USAGE );
				afGain.push_back( f );
			}
		}
		else if( a == "--pref" && bValue )
		{
			const CStdString s = args[++i];
			// Cuts at the first '=', so a value may contain more of them: "A=b=c" sets A to "b=c".
			const size_t iEq = s.find( '=' );
			if( iEq == CStdString::npos )
				return CoreToolUsage( LIFE_USAGE );
			aPrefs.emplace_back( s.substr( 0, iEq ), s.substr( iEq + 1 ) );
		}
		else if( a.compare( 0, 2, "--" ) == 0 )
			return CoreToolUsage( LIFE_USAGE );
		else
			aEvents.push_back( a );
	}
	if( !session.Start() )
		return 1;
	// Done after the session has started and before the meter is built, so the meter loads with
	// these values. An unknown name ends the run with 1 before any event.
	for( const auto &p: aPrefs )
	{
		IPreference *pPref = IPreference::GetPreferenceByName( p.first );
		if( pPref == nullptr )
		{
			fprintf( stderr, "gametool: no preference \"%s\"\n", p.first.c_str() );
			return 1;
		}
		pPref->FromString( p.second );
	}
	GAMESTATE->m_SongOptions.m_DrainType = iDrain;
	GAMESTATE->m_SongOptions.m_iBatteryLives = iLives;
	// Needed only to carry the gains, one course entry for each value: "--gain 10,5" makes two
	// entries with 10 and 5 seconds. Without --gain no course is set here.
	Course course;
	if( !afGain.empty() )
	{
		course.m_vEntries.resize( afGain.size() );
		for( size_t i = 0; i < afGain.size(); ++i )
			course.m_vEntries[i].m_fGainSeconds = afGain[i];
		GAMESTATE->m_pCurCourse.Set( &course );
	}
	PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];

	std::unique_ptr<LifeMeter> pMeter;
	if( sKind == "bar" )
		pMeter.reset( new LifeMeterBar );
	else if( sKind == "battery" )
		pMeter.reset( new LifeMeterBattery );
	else
		pMeter.reset( new LifeMeterTime );
	// The drain type, lives, course and preferences must be in place by now, since the meter is
	// loaded once and not again for later events.
	pMeter->Load( PLAYER_1 );
	PrintState( "start", *pMeter, sKind.c_str() );
	int iExit = 0;
	for( const std::string &e: aEvents )
	{
		TapNoteScore tns;
		HoldNoteScore hns;
		float f;
		// Filled by the "nonstop=" test itself: the comma operator runs split first and then asks
		// for exactly three parts, so the branch can index them without a check.
		std::vector<CStdString> as;
		if( ParseJudgment( e, tns, hns ) )
		{
			if( hns != HNS_NONE )
				pMeter->ChangeLife( hns, TNS_NONE );
			else
				pMeter->ChangeLife( tns );
			// A hit mine is the one judgment not followed by this call. Hold results do get it,
			// because their tns is TNS_NONE.
			if( tns != TNS_HIT_MINE )
				pMeter->OnDancePointsChange();
		}
		else if( e == "load" )
		{
			// Raised before OnLoadSong, so the meter sees a count that includes the song being
			// loaded.
			++pss.iSongsPlayed;
			pMeter->OnLoadSong();
		}
		else if( e == "songend" )
			pMeter->OnSongEnded();
		else if( e.compare( 0, 6, "clock=" ) == 0 && ParseFloat( e.substr( 6 ), f ) )
		{
			// An absolute time, not a step: "clock=90" puts gameplay at 90 seconds whatever came
			// before. The short Update lets the meter act on it before the state is printed.
			STATSMAN->m_CurStageStats.fGameplaySeconds = f;
			pMeter->Update( 1 / 60.f );
		}
		else if( e.compare( 0, 4, "set=" ) == 0 && ParseFloat( e.substr( 4 ), f ) )
			pMeter->SetLife( f );
		else if( e.compare( 0, 8, "nonstop=" ) == 0 && ( split( CStdString( e.substr( 8 ) ), ",", as ), as.size() == 3 ) )
			pMeter->UpdateNonstopLifebar( atoi( as[0].c_str() ), atoi( as[1].c_str() ), atoi( as[2].c_str() ) );
		else
		{
			fprintf( stderr, "gametool: not an event: \"%s\"\n", e.c_str() );
			// Earlier events have already printed their lines. Leaving the loop instead of the
			// function lets the cleanup below run.
			iExit = 2;
			break;
		}
		PrintState( e, *pMeter, sKind.c_str() );
	}
	// The meter goes first, while the course and the session still exist. The course pointer is
	// cleared next because it refers to a local.
	pMeter.reset();
	GAMESTATE->m_pCurCourse.Set( nullptr );
	return iExit;
}
CoreToolCommand g_Life( "life", LIFE_USAGE, Life );

// Feeds tap judgments for either player into one shared meter and prints the share, both fills and
// the separator after each. All events are checked before the session starts, so a bad one means
// no output lines at all.
int Tug( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	ToolThemeSession session( args );
	float fStart = 0.5f;
	std::vector<std::pair<PlayerNumber, TapNoteScore>> aEvents;
	for( size_t i = 0; i < args.size(); ++i )
	{
		// An event needs text after its three-character prefix and must be a tap score; "P1:OK" is
		// a hold result and is refused. "P2:Great" becomes PLAYER_2 with the score named "Great".
		TapNoteScore tns;
		HoldNoteScore hns;
		const std::string &a = args[i];
		if( a == "--start" && i + 1 < args.size() )
		{
			if( !ParseFloat( args[++i], fStart ) )
				return CoreToolUsage( TUG_USAGE );
		}
		else if( a.size() > 3 && ( a.compare( 0, 3, "P1:" ) == 0 || a.compare( 0, 3, "P2:" ) == 0 ) &&
			ParseJudgment( a.substr( 3 ), tns, hns ) && hns == HNS_NONE )
			aEvents.emplace_back( a[1] == '1' ? PLAYER_1 : PLAYER_2, tns );
		else
			return CoreToolUsage( TUG_USAGE );
	}
	if( aEvents.empty() )
		return CoreToolUsage( TUG_USAGE );
	if( !session.Start() )
		return 1;
	GAMESTATE->m_PlayMode = PLAY_MODE_BATTLE;
	GAMESTATE->m_bSideIsJoined[PLAYER_2] = true;
	CombinedLifeMeterTug m;
	// Written after the meter is built, so nothing its constructor stores there can replace the
	// --start value.
	GAMESTATE->m_fTugLifePercentP1 = fStart;
	for( const auto &e: aEvents )
	{
		m.ChangeLife( e.first, e.second );
		m.Update( 0 );
		// A fill is one minus the cropped part, so a crop of 0.25 prints as 0.75. The crop is read
		// from the destination state, which gives the value a bar is heading for even if it is
		// still moving.
		printf( "P%d:%s: tug %g; fills %g %g; separator x %g\n", e.first + 1, TapNoteScoreToString( e.second ).c_str(),
			GAMESTATE->m_fTugLifePercentP1, 1 - m.GetStream( PLAYER_1 ).GetStream()->DestTweenState().crop[2],
			1 - m.GetStream( PLAYER_2 ).GetStream()->DestTweenState().crop[2], m.GetSeparator().GetX() );
	}
	return 0;
}
CoreToolCommand g_Tug( "tug", TUG_USAGE, Tug );
}

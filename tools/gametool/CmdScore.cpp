// gametool: the score keepers and the CPU player's draws from a shell.

#include "CoreTool.h"
#include "JudgmentLetters.h"
#include "core/global.h"
#include "charts/NoteData.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "files/RageFileManager.h"
#include "ToolHost.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerAI.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/ScoreKeeperMAX2.h"
#include "gamestate/ScoreKeeperRave.h"
#include "gamestate/ScoreKeeperServices.h"
#include "songs/Song.h"
#include <cstdlib>
#include <memory>

namespace
{
const char *const SCORE_USAGE = "score [--5th] [--meter M] [--stages S] [--course] [--marvelous-timing 0|1] [--failed-earlier] SONG...   "
	"SONG: letters M P G g b x (taps), O/N (hold OK/NG), R/r (roll OK/NG); per step the pay, iScore, iCurMaxScore, point bonus, combo, dance points";

// Builds one song and one chart per argument, hands them all to a single ScoreKeeperMAX2, and then
// plays the letters one by one. The stage stats are never reset between songs, so the totals carry
// over.
int Score( const std::vector<std::string> &args )
{
	PrefsManager prefs;
	// Points at a local object, so every way out of this function sets it back to null first.
	PREFSMAN = &prefs;
	int iMeter = 5, iStages = 1;
	bool bCourse = false, bFailedEarlier = false;
	std::vector<std::string> asSongs;
	for( size_t i = 0; i < args.size(); ++i )
	{
		// A song may only consist of the known letters. An option without its value matches no
		// earlier branch and is refused for its leading dash.
		const std::string &a = args[i];
		const bool bHasValue = i + 1 < args.size();
		if( a == "--5th" )
			prefs.m_ScoringType.Set( PrefsManager::SCORING_5TH );
		else if( a == "--meter" && bHasValue )
			iMeter = atoi( args[++i].c_str() );
		else if( a == "--stages" && bHasValue )
			iStages = atoi( args[++i].c_str() );
		else if( a == "--course" )
			bCourse = true;
		else if( a == "--marvelous-timing" && bHasValue )
			prefs.m_MarvelousTiming.Set( atoi( args[++i].c_str() ) ? PrefsManager::MARVELOUS_EVERYWHERE : PrefsManager::MARVELOUS_NEVER );
		else if( a == "--failed-earlier" )
			bFailedEarlier = true;
		else if( a.empty() || a[0] == '-' || a.find_first_not_of( "MPGgbxONRr" ) != std::string::npos )
		{
			PREFSMAN = nullptr;
			return CoreToolUsage( SCORE_USAGE );
		}
		else
			asSongs.push_back( a );
	}
	if( asSongs.empty() )
	{
		PREFSMAN = nullptr;
		return CoreToolUsage( SCORE_USAGE );
	}

	int iRet = 0;
	{
		GameState gs;
		gs.m_PlayMode = bCourse ? PLAY_MODE_NONSTOP : PLAY_MODE_REGULAR;
		// These two vectors own the objects, while vSongs and vSteps hold plain pointers to them
		// for the score keeper. The owners are declared before the keeper and so outlive it.
		std::vector<std::unique_ptr<Song>> apSongs;
		std::vector<std::unique_ptr<Steps>> apSteps;
		std::vector<Song *> vSongs;
		std::vector<Steps *> vSteps;
		for( const std::string &s: asSongs )
		{
			apSongs.emplace_back( new Song );
			apSongs.back()->m_fMusicLengthSeconds = 100;
			// The length decides how many stages a song counts for. One second above the long or
			// marathon limit gives two or three stages; 60 seconds is used for one. The limits
			// come from the preferences, so the result follows them.
			apSongs.back()->m_fStepsLengthSeconds = iStages >= 3 ? prefs.m_fMarathonVerSongSeconds + 1 :
				iStages == 2 ? prefs.m_fLongVerSongSeconds + 1 : 60;
			apSteps.emplace_back( new Steps );
			apSteps.back()->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
			apSteps.back()->SetMeter( iMeter );
			apSteps.back()->SetNoteData( JudgmentLettersToNoteData( s ) );
			vSongs.push_back( apSongs.back().get() );
			vSteps.push_back( apSteps.back().get() );
		}
		PlayerStageStats pss;
		pss.bFailedEarlier = bFailedEarlier;
		ScoreKeeperMAX2 sk( gs.m_pPlayerState[0], &pss );
		// The keeper gets all songs and charts at once, with an empty attack list for each, before
		// OnNextSong starts the first.
		sk.Load( vSongs, vSteps, std::vector<AttackArray>( vSongs.size() ) );
		for( size_t s = 0; s < asSongs.size(); ++s )
		{
			const NoteData nd = JudgmentLettersToNoteData( asSongs[s] );
			sk.OnNextSong( (int) s, vSteps[s], &nd );
			printf( "song %d: steps %d, iMaxScore %d\n", (int) s + 1, sk.GetStepsInSong(), pss.iMaxScore );
			// Letter i stands at row i * 48, so the third letter is handed over with row 96.
			for( size_t i = 0; i < asSongs[s].size(); ++i )
			{
				const char c = asSongs[s][i];
				const int iBefore = pss.iScore;
				// The miss combo is kept here and not by the keeper's caller in a game, and it is
				// updated before the row is scored. Three misses in a row count 1, 2, 3, and any
				// other judgment sets it back to 0.
				pss.iCurMissCombo = JudgmentLetter( c ) == TNS_MISS ? pss.iCurMissCombo + 1 : 0;
				sk.HandleTapRowScore( JudgmentLetter( c ), 1, (int) i * 48 );
				// A hold or roll letter is scored twice on the same row: first as a tap, then for
				// its end. Case matters, since "R" is a roll held and "r" one let go.
				if( c == 'O' || c == 'R' )
					sk.HandleHoldScore( HNS_OK, TNS_MARVELOUS, (int) i * 48 );
				else if( c == 'N' || c == 'r' )
					sk.HandleHoldScore( HNS_NG, TNS_MARVELOUS, (int) i * 48 );
				// The pay is the change of iScore over the whole letter, so for holds and rolls it
				// includes both the tap and the hold part.
				printf( "%c pay %d iScore %d iCurMaxScore %d bonus %d combo %d dp %d/%d\n", c, pss.iScore - iBefore,
					pss.iScore, pss.iCurMaxScore, sk.GetPointBonus(), pss.iCurCombo, pss.iActualDancePoints, pss.iCurPossibleDancePoints );
			}
		}
		printf( "iScore %d iCurMaxScore %d iMaxScore %d iBonus %d\n", pss.iScore, pss.iCurMaxScore, pss.iMaxScore, pss.iBonus );
	}
	PREFSMAN = nullptr;
	return iRet;
}

// Feeds judgments to a ScoreKeeperRave for one player and watches the other player's attack list
// for what they set off.
int Rave( const std::vector<std::string> &args )
{
	const char *szUsage = "rave [--p2] [--tug T] [--growth G] METER JUDGMENT...   JUDGMENT: M P G g b x or H (mine); the meter and attacks after each";
	PrefsManager prefs;
	PREFSMAN = &prefs;
	// The negative meter means that none was given yet. The first word that is no option fills it,
	// and the later ones are joined, so "0.5 MP G" starts at 0.5 and plays M, P, G.
	float fTug = 0.5f, fGrowth = 1, fMeter = -1;
	bool bP2 = false;
	std::string sJudgments;
	for( size_t i = 0; i < args.size(); ++i )
	{
		const bool bHasValue = i + 1 < args.size();
		if( args[i] == "--p2" )
			bP2 = true;
		else if( args[i] == "--tug" && bHasValue )
			fTug = (float) atof( args[++i].c_str() );
		else if( args[i] == "--growth" && bHasValue )
			fGrowth = (float) atof( args[++i].c_str() );
		else if( fMeter < 0 )
			fMeter = (float) atof( args[i].c_str() );
		else
			sJudgments += args[i];
	}
	if( fMeter < 0 || sJudgments.empty() || sJudgments.find_first_not_of( "MPGgbxH" ) != std::string::npos )
	{
		PREFSMAN = nullptr;
		return CoreToolUsage( szUsage );
	}
	{
		GameState gs;
		// The tug value is player 1's share even with --p2, which only changes whose meter is
		// played.
		gs.m_fTugLifePercentP1 = fTug;
		PlayerState &ps = *gs.m_pPlayerState[bP2 ? 1 : 0];
		const PlayerState &them = *gs.m_pPlayerState[bP2 ? 0 : 1];
		ps.m_fSuperMeter = fMeter;
		ps.m_fSuperMeterGrowthScale = fGrowth;
		PlayerStageStats pss;
		ScoreKeeperRave sk( &ps, &pss );
		for( char c: sJudgments )
		{
			// Taken before the judgment, so that an attack is printed only after the letter that
			// changed the list.
			const size_t iAttacksBefore = them.m_ActiveAttacks.size();
			// A mine has no letter among the row judgments and goes through the call for single
			// notes.
			if( c == 'H' )
				sk.HandleTapScore( TNS_HIT_MINE );
			else
				sk.HandleTapRowScore( JudgmentLetter( c ), 1, 0 );
			printf( "%c meter %.6f", c, ps.m_fSuperMeter );
			if( !them.m_ActiveAttacks.empty() && them.m_ActiveAttacks.size() != iAttacksBefore )
				printf( " attack \"%s\" level %d", them.m_ActiveAttacks.back().sModifiers.c_str(), them.m_ActiveAttacks.back().level );
			printf( "\n" );
		}
	}
	PREFSMAN = nullptr;
	return 0;
}

// At namespace scope because SetRandomFloatFn is given a plain function, which can't carry a
// generator of its own.
RandomGenerator g_AiRandom;
float AiDraw() { return g_AiRandom(); }

int Ai( const std::vector<std::string> &args )
{
	const char *szUsage = "ai --skill S --draws K --seed N   the judgments drawn (reads \"Data/AI.ini\" of the current folder when mounted)";
	int iSkill = -1, iDraws = -1, iSeed = 1;
	for( size_t i = 0; i + 1 < args.size(); i += 2 )
	{
		if( args[i] == "--skill" )
			iSkill = atoi( args[i+1].c_str() );
		else if( args[i] == "--draws" )
			iDraws = atoi( args[i+1].c_str() );
		else if( args[i] == "--seed" )
			iSeed = atoi( args[i+1].c_str() );
		else
			return CoreToolUsage( szUsage );
	}
	// A missing skill or draw count is still -1 and is refused here. Seed 0 is refused too, which
	// also catches text that atoi cannot read. Zero draws are allowed and print only zeros.
	if( args.size() % 2 || iSkill < 0 || iSkill >= PlayerAI::NUM_SKILL_LEVELS || iDraws < 0 || iSeed == 0 )
		return CoreToolUsage( szUsage );
	PrefsManager prefs;
	PREFSMAN = &prefs;
	{
		GameState gs;
		PlayerState &ps = *gs.m_pPlayerState[0];
		ps.m_PlayerController = PC_CPU;
		ps.m_iCpuSkill = iSkill;
		// "Data/AI.ini" of the current folder.
		const bool bOwnFiles = FILEMAN == nullptr;
		// A file manager is made only if none exists, and only that one is deleted again. It has
		// to live until InitFromDisk has read the file.
		if( bOwnFiles )
		{
			FILEMAN = new RageFileManager( "gametool" );
			FILEMAN->Mount( "dir", HostAbsolutePath( "." ), "/" );
		}
		PlayerAI::InitFromDisk();
		if( bOwnFiles )
			SAFE_DELETE( FILEMAN );
		// Seeded right before the draws, so the same seed, skill and AI data give the same counts.
		g_AiRandom.Seed( iSeed );
		ScoreKeeperServices::SetRandomFloatFn( AiDraw );
		int aiCounts[NUM_TAP_NOTE_SCORES] = {};
		for( int i = 0; i < iDraws; ++i )
			++aiCounts[PlayerAI::GetTapNoteScore( &ps )];
		// Takes the tool's function out again, so that nothing draws from it after this command.
		ScoreKeeperServices::SetRandomFloatFn( nullptr );
		// The names are in the order of the enum from TNS_MISS to TNS_MARVELOUS, since the loop
		// indexes them by the distance from TNS_MISS.
		static const char *const szNames[] = { "Miss", "Boo", "Good", "Great", "Perfect", "Marvelous" };
		for( int t = TNS_MISS; t <= TNS_MARVELOUS; ++t )
			printf( "%s %d\n", szNames[t - TNS_MISS], aiCounts[t] );
	}
	PREFSMAN = nullptr;
	return 0;
}

CoreToolCommand g_Score( "score", SCORE_USAGE, Score );
CoreToolCommand g_Rave( "rave", "rave [--p2] [--tug T] [--growth G] METER JUDGMENT...   the super meter and attacks after each judgment", Rave );
CoreToolCommand g_Ai( "ai", "ai --skill S --draws K --seed N   the CPU player's judgments drawn", Ai );
}

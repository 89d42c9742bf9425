#ifndef SCORING_TEST_SUPPORT_H
#define SCORING_TEST_SUPPORT_H

// A game state over a theme of the test's own with the scoring metrics, and
// a player that judges a chart written as letters, one step each: M P G g b x
// (Marvelous, Perfect, Great, Good, Boo, Miss) are taps, O/N a hold with a
// Marvelous head then OK/NG, R/r a roll likewise. Judgments go to the score
// keepers in the order the gameplay screen calls them.

#include "core/global.h"
#include "../themes/ThemeTestSupport.h"
#include "charts/NoteData.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/ScoreKeeperMAX2.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

struct ScoringFixture: ThemeFixture
{
	PrefsManager m_Prefs;
	StatsManager m_Stats;
	ProfileManager m_Profiles;
	std::unique_ptr<GameState> m_pGS;

	explicit ScoringFixture( const std::string &sExtraMetrics = "" )
	{
		PREFSMAN = &m_Prefs;
		STATSMAN = &m_Stats;
		PROFILEMAN = &m_Profiles;
		m_sMetrics =
			"[Common]\nColorP1=1,1,1,1\nColorP2=1,1,1,1\n"
			"[Gameplay]\nComboIsPerRow=1\nMinScoreToContinueCombo=6\nMinScoreToMaintainCombo=5\n"
			"[ScoreKeeperRave]\nAttackDurationSeconds=8\n"
			"[PlayerStageStats]\nGradeTier02IsAllPerfects=0\n"
			"GradePercentTier01=1.0\nGradePercentTier02=0.93\nGradePercentTier03=0.80\n"
			"GradePercentTier04=0.65\nGradePercentTier05=0.45\nGradePercentTier06=0\n" +
			TierRest() + "GradePercentFailed=-1000\n" + sExtraMetrics;
		Write( "Themes/default/metrics.ini", m_sMetrics );
		// The profiles keep Lua tables, which every metric reload (a Lua
		// reset) serialises with the theme's own Serialize.
		std::ifstream serialize( TREVALION_SOURCE_DIR "/Themes/default/Scripts/Serialize.lua" );
		Write( "Themes/default/Scripts/Serialize.lua", std::string( std::istreambuf_iterator<char>( serialize ), {} ) );
		Switch( "default" );
		m_pGS.reset( new GameState );
		m_pGS->m_PlayMode = PLAY_MODE_REGULAR;
	}
	~ScoringFixture()
	{
		m_pGS.reset();
		PREFSMAN = nullptr;
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
	}
	static std::string TierRest()
	{
		std::string s;
		for( int i = 7; i <= 20; ++i )
			s += ssprintf( "GradePercentTier%02d=2\n", i );
		return s;
	}
	// Appends a group of keys to the theme's metrics and reloads them.
	void AddMetrics( const std::string &sGroupAndKeys )
	{
		m_sMetrics += sGroupAndKeys;
		Write( "Themes/default/metrics.ini", m_sMetrics );
		THEME->ReloadMetrics();
	}
	std::string m_sMetrics;

	PlayerState &ps( int iSlot = 0 ) { return *m_pGS->m_pPlayerState[iSlot]; }
};

// One song of a stage: its chart built from letters.
struct ScoredSong
{
	Song m_Song;
	Steps m_Steps;
	std::string m_sLetters;

	ScoredSong( const std::string &sLetters, int iMeter, int iStages = 1, Difficulty dc = DIFFICULTY_HARD ):
		m_sLetters( sLetters )
	{
		m_Song.m_fMusicLengthSeconds = 100;
		if( iStages == 2 )
			m_Song.m_fStepsLengthSeconds = PREFSMAN->m_fLongVerSongSeconds + 1;
		else if( iStages == 3 )
			m_Song.m_fStepsLengthSeconds = PREFSMAN->m_fMarathonVerSongSeconds + 1;
		else
			m_Song.m_fStepsLengthSeconds = 60;
		m_Steps.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		m_Steps.SetMeter( iMeter );
		m_Steps.SetDifficulty( dc );
		m_Steps.SetNoteData( GetNoteData() );
	}
	// One step per beat; holds and rolls last half a beat.
	NoteData GetNoteData() const
	{
		NoteData nd;
		nd.SetNumTracks( 4 );
		for( size_t i = 0; i < m_sLetters.size(); ++i )
		{
			const int iRow = (int) i * 48;
			switch( m_sLetters[i] )
			{
			case 'O': case 'N': nd.AddHoldNote( 0, iRow, iRow + 24, TAP_ORIGINAL_HOLD_HEAD ); break;
			case 'R': case 'r': nd.AddHoldNote( 0, iRow, iRow + 24, TAP_ORIGINAL_ROLL_HEAD ); break;
			default: nd.SetTapNote( 0, iRow, TAP_ORIGINAL_TAP ); break;
			}
		}
		return nd;
	}
};

inline TapNoteScore LetterToScore( char c )
{
	switch( c )
	{
	case 'M': return TNS_MARVELOUS;
	case 'P': return TNS_PERFECT;
	case 'G': return TNS_GREAT;
	case 'g': return TNS_GOOD;
	case 'b': return TNS_BOO;
	case 'x': return TNS_MISS;
	default: return TNS_MARVELOUS; // hold and roll heads
	}
}

// Judges one step of a song; returns what iScore gained.
inline int JudgeStep( ScoreKeeper &sk, PlayerStageStats &pss, char c, int iRow )
{
	const int iBefore = pss.iScore;
	const TapNoteScore tns = LetterToScore( c );
	pss.iCurMissCombo = tns == TNS_MISS ? pss.iCurMissCombo + 1 : 0;
	sk.HandleTapRowScore( tns, 1, iRow );
	if( c == 'O' || c == 'R' )
		sk.HandleHoldScore( HNS_OK, TNS_MARVELOUS, iRow );
	else if( c == 'N' || c == 'r' )
		sk.HandleHoldScore( HNS_NG, TNS_MARVELOUS, iRow );
	return pss.iScore - iBefore;
}

// Loads the stage and plays each song in turn; gives the gain of each step.
inline std::vector<int> PlayStage( ScoreKeeperMAX2 &sk, PlayerStageStats &pss, std::vector<ScoredSong *> apSongs )
{
	std::vector<Song *> vSongs;
	std::vector<Steps *> vSteps;
	std::vector<AttackArray> vMods;
	for( ScoredSong *p: apSongs )
	{
		vSongs.push_back( &p->m_Song );
		vSteps.push_back( &p->m_Steps );
		vMods.push_back( AttackArray() );
	}
	sk.Load( vSongs, vSteps, vMods );
	std::vector<int> aiPay;
	for( size_t s = 0; s < apSongs.size(); ++s )
	{
		const NoteData nd = apSongs[s]->GetNoteData();
		sk.OnNextSong( (int) s, &apSongs[s]->m_Steps, &nd );
		for( size_t i = 0; i < apSongs[s]->m_sLetters.size(); ++i )
			aiPay.push_back( JudgeStep( sk, pss, apSongs[s]->m_sLetters[i], (int) i * 48 ) );
	}
	return aiPay;
}

#endif

#ifndef NAME_ENTRY_TEST_SUPPORT_H
#define NAME_ENTRY_TEST_SUPPORT_H

// Stages and records for the name-entry screens: each stage is one song of
// the library with the player's first chart, and the player's record of it
// waits under the fill-in name in the machine's list (and the profile's,
// when one is loaded), as the evaluation leaves it.

#include "core/global.h"
#include "../menus/MenuScreenHarness.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "core/RageUnicode.h"
#include "gamestate/HighScore.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include <string>

namespace NameEntryTest
{
inline void Join( PlayerNumber pn, const char *szStyle = "single" )
{
	GAMESTATE->JoinPlayer( pn );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), szStyle ) );
}

inline Song *FirstSong() { return SONGMAN->GetAllSongs().at( 0 ); }
inline Steps *FirstSteps() { return FirstSong()->GetAllSteps().at( 0 ); }

// A stage of the player: iScore points, full dance points; with bRecord its
// record goes into the lists under the fill-in name.
inline void AddStage( PlayerNumber pn, int iScore, bool bRecord = true )
{
	StageStats ss;
	ss.vpPlayedSongs.push_back( FirstSong() );
	ss.vpPossibleSongs = ss.vpPlayedSongs;
	PlayerStageStats &pss = ss.m_player[pn];
	pss.vpPlayedSteps.push_back( FirstSteps() );
	pss.iTapNoteScores[TNS_MARVELOUS] = 10;
	pss.iPossibleDancePoints = pss.iActualDancePoints = 20;
	pss.iScore = iScore;
	STATSMAN->m_vPlayedStageStats.push_back( ss );
	if( !bRecord )
		return;
	HighScore hs;
	hs.m_iScore = iScore;
	hs.m_fPercentDP = pss.GetPercentDancePoints();
	hs.m_Grade = GRADE_TIER01;
	int iPersonal, iMachine;
	PROFILEMAN->AddStepsScore( FirstSong(), FirstSteps(), pn, hs, iPersonal, iMachine );
	PROFILEMAN->IncrementStepsPlayCount( FirstSong(), FirstSteps(), pn );
}

inline HighScoreList &MachineList() { return PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( FirstSong(), FirstSteps() ); }
inline HighScoreList &PlayerList( PlayerNumber pn ) { return PROFILEMAN->GetProfile( pn )->GetStepsHighScoreList( FirstSong(), FirstSteps() ); }

// P1's local profile, created and loaded, remembering sName.
inline void LoadLocalProfile( const CStdString &sName = "" )
{
	ASSERT_TRUE( PROFILEMAN->CreateLocalProfile( "Namer" ) );
	PREFSMAN->m_sDefaultLocalProfileIDP1.Set( "00000000" );
	ASSERT_TRUE( PROFILEMAN->LoadLocalProfileFromMachine( PLAYER_1 ) );
	PROFILEMAN->GetProfile( PLAYER_1 )->m_sLastUsedHighScoreName = sName;
}

inline std::string Narrow( const CStdStringW &s ) { return WStringToUtf8( s ); }

inline bool ValidUtf8( const std::string &s )
{
	return WStringToUtf8( Utf8ToWString( s ) ) == s && s.find( "\xEF\xBF\xBD" ) == std::string::npos;
}
}

#endif

/*
 * Shows the statistics of each human player with a persistent profile, and a note about the memory
 * card, at the end of a game. The constructor keeps the game state and finishes the stage; Init
 * turns the profile's figures into text and only then resets the state. Whatever depends on the
 * finished game, such as the style or course mode, must be read before that reset.
 * GetStatsLineTitle and GetStatsLineValue share one line numbering and have to change together.
 */
#include "core/global.h"
#include "menus/ScreenEnding.h"
#include "actors/ActorUtil.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "input/MemoryCardManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ActorCommands.h"
#include "themes/CommonMetrics.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>

REGISTER_SCREEN_CLASS( ScreenEnding );

namespace
{
// The whole part of a number, digits grouped in threes by commas.
CStdString Commify( long long iValue )
{
	// The digits are taken without the sign so that a minus does not count towards the groups of
	// three.
	CStdString sDigits = ssprintf( "%lld", iValue < 0 ? -iValue : iValue );
	CStdString sOut;
	for( size_t i = 0; i < sDigits.size(); ++i )
	{
		// A comma goes in wherever a multiple of three digits is left: 1234567 gets one with 6
		// left and one with 3 left, giving "1,234,567". The test on i keeps "123456" from starting
		// with a comma.
		if( i != 0 && ( sDigits.size() - i ) % 3 == 0 )
			sOut += ',';
		sOut += sDigits[i];
	}
	return iValue < 0 ? "-" + sOut : sOut;
}

// Nothing possible yet has no percentage to show.
CStdString FormatPercent( float fActual, float fPossible )
{
	if( fPossible == 0 )
		return "--.--%";
	// Padded with zeros to five characters: 3 of 40 gives "07.50%", 3 of 4 "75.00%" and a full
	// score "100.00%".
	return ssprintf( "%05.2f%%", fActual / fPossible * 100 );
}

StepsType CurrentStepsType()
{
	// Without a current style the invalid type is returned, so callers need no null check.
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	return pStyle ? pStyle->m_StepsType : STEPS_TYPE_INVALID;
}

// Lines 3 to 6 (from 0) show Easy to Challenge.
Difficulty LineDifficulty( int iLine ) { return (Difficulty) ( iLine - 2 ); }
CourseDifficulty LineCourseDifficulty( int iLine ) { return (CourseDifficulty) ( iLine - 2 ); }

bool IsCourseDifficultyShown( CourseDifficulty cd )
{
	const std::vector<CourseDifficulty> &v = CommonMetrics::COURSE_DIFFICULTIES_TO_SHOW.GetValue();
	return std::find( v.begin(), v.end(), cd ) != v.end();
}
}

ScreenEnding::ScreenEnding( const CStdString &sName ): ScreenAttract( sName, false )
{
	if( PREFSMAN->m_bScreenTestMode )
		FillTestData();
	// Comes after the test data, so a made-up stage is finished in the same way as a played one.
	GAMESTATE->FinishStage();
}

// Made-up statistics so that the screen can be looked at without playing.
void ScreenEnding::FillTestData()
{
	// Init passes over anyone who is not a human player with a persistent profile, so both players
	// are given a profile here and joined below.
	PROFILEMAN->LoadFirstAvailableProfile( PLAYER_1 );
	PROFILEMAN->LoadFirstAvailableProfile( PLAYER_2 );
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GameManager::GetDefaultGame(), "versus" ) );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	GAMESTATE->JoinPlayer( PLAYER_2 );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;

	// A library without a song, a course or a chart leaves them out.
	Song *pSong = SONGMAN ? SONGMAN->GetRandomSong() : nullptr;
	Course *pCourse = SONGMAN ? SONGMAN->GetRandomCourse() : nullptr;
	Steps *pSteps = pSong && !pSong->GetAllSteps().empty() ? pSong->GetAllSteps()[0] : nullptr;
	// The warning names only the first thing missing, in the order song, course, chart.
	if( pSong == nullptr || pCourse == nullptr || pSteps == nullptr )
		LOG->Warn( "ScreenEnding test data: no %s; it is left out", pSong == nullptr ? "song" : pCourse == nullptr ? "course" : "chart in the song" );
	GAMESTATE->m_pCurSong.Set( pSong );
	GAMESTATE->m_pCurCourse.Set( pCourse );
	StageStats &ss = STATSMAN->m_CurStageStats;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		GAMESTATE->m_pCurSteps[p].Set( pSteps );
		// A null chart must not enter the list of played steps.
		if( pSteps )
			ss.m_player[p].vpPlayedSteps.push_back( pSteps );
		PlayerOptions &po = GAMESTATE->m_pPlayerState[p]->m_PlayerOptions;
		po.m_fScrollSpeed = 2;
		po.ChooseRandomModifiers();
	}
	GAMESTATE->m_iCurrentStageIndex = 0;

	for( float f = 0; f < 100; f += 1 )
	{
		// A sawtooth that starts at 0.3 and climbs 0.04 a step, wrapping at 1: step 17 gives 0.98
		// and step 18 gives 0.02. Player 2 gets the mirror image, starting at 0.7.
		const float fP1 = fmodf( f / 100 * 4 + 0.3f, 1.0f );
		ss.m_player[PLAYER_1].SetLifeRecordAt( fP1, f, TNS_NONE );
		ss.m_player[PLAYER_2].SetLifeRecordAt( 1 - fP1, f, TNS_NONE );
	}
	ss.m_player[PLAYER_1].iPossibleDancePoints = 2;
	// The remainder is at most 2, so the actual points never exceed the possible ones; player 2
	// follows the same rule with 1.
	ss.m_player[PLAYER_1].iActualDancePoints = rand() % 3;
	ss.m_player[PLAYER_2].iPossibleDancePoints = 1;
	ss.m_player[PLAYER_2].iActualDancePoints = rand() % 2;

	// The two arrays are read in pairs: a combo of 50 is recorded at second 25.
	const int aiCombos[] = { 0, 1, 50, 250 };
	const float afSeconds[] = { 0, 1, 25, 100 };
	for( int i = 0; i < 4; ++i )
	{
		ss.m_player[PLAYER_1].iCurCombo = aiCombos[i];
		ss.m_player[PLAYER_1].UpdateComboList( afSeconds[i], false );
	}
	for( int p = 0; p < NUM_PLAYERS; ++p )
		for( TapNoteScore tns: { TNS_MARVELOUS, TNS_PERFECT, TNS_GREAT } )
			ss.m_player[p].iTapNoteScores[tns] = rand() % 2;

	STATSMAN->m_vPlayedStageStats.clear();
}

CStdString ScreenEnding::GetStatsLineTitle( PlayerNumber pn, int iLine )
{
	switch( iLine )
	{
	case 0: return "Calories Today";
	case 1: return "Current Combo";
	case 2:
		return ssprintf( "%s %s %%", GameManager::StepsTypeToThemedString( CurrentStepsType() ).c_str(),
			GAMESTATE->IsCourseMode() ? "Courses" : "Songs" );
	default:
		if( !GAMESTATE->IsCourseMode() )
			return DifficultyToThemedString( LineDifficulty( iLine ) );
		// A course difficulty that is not shown gets an empty title here and an empty value in
		// GetStatsLineValue, so its line stays blank and the others keep their places.
		if( !IsCourseDifficultyShown( LineCourseDifficulty( iLine ) ) )
			return CStdString();
		return CourseDifficultyToThemedString( LineCourseDifficulty( iLine ) );
	}
}

CStdString ScreenEnding::GetStatsLineValue( PlayerNumber pn, int iLine )
{
	CHECKPOINT_M( ssprintf( "GetStatsLineValue(%d,%d)", pn, iLine ).c_str() );
	const Profile *pProfile = PROFILEMAN->GetProfile( pn );
	// Callers must pass a player who has a profile; Init makes sure of it before asking.
	ASSERT( pProfile );
	const StepsType st = CurrentStepsType();

	switch( iLine )
	{
	case 0: return pProfile->GetDisplayTotalCaloriesBurnedToday();
	case 1: return Commify( pProfile->m_iCurrentCombo );
	case 2:
	{
		// Points are summed over the shown difficulties before dividing, so larger ones weigh
		// more: 50 of 100 and 300 of 300 give 87.50%, not the 75% that averaging the two
		// percentages would.
		float fActual = 0, fPossible = 0;
		if( GAMESTATE->IsCourseMode() )
			for( CourseDifficulty cd: CommonMetrics::COURSE_DIFFICULTIES_TO_SHOW.GetValue() )
			{
				fActual += pProfile->GetCoursesActual( st, cd );
				fPossible += pProfile->GetCoursesPossible( st, cd );
			}
		else
			for( Difficulty dc: CommonMetrics::DIFFICULTIES_TO_SHOW.GetValue() )
			{
				fActual += pProfile->GetSongsActual( st, dc );
				fPossible += pProfile->GetSongsPossible( st, dc );
			}
		return FormatPercent( fActual, fPossible );
	}
	default:
		if( !GAMESTATE->IsCourseMode() )
		{
			const Difficulty dc = LineDifficulty( iLine );
			return FormatPercent( pProfile->GetSongsActual( st, dc ), pProfile->GetSongsPossible( st, dc ) );
		}
		const CourseDifficulty cd = LineCourseDifficulty( iLine );
		if( !IsCourseDifficultyShown( cd ) )
			return CStdString();
		return FormatPercent( pProfile->GetCoursesActual( st, cd ), pProfile->GetCoursesPossible( st, cd ) );
	}
}

void ScreenEnding::Init()
{
	ScreenAttract::Init();

	for( int iPlayer = 0; iPlayer < NUM_PLAYERS; ++iPlayer )
	{
		const PlayerNumber p = (PlayerNumber) iPlayer;
		// This test also guards the profile lookup in GetStatsLineValue.
		if( !GAMESTATE->IsHumanPlayer( p ) || !PROFILEMAN->IsPersistentProfile( p ) )
			continue;
		auto AddText = [&]( BitmapText &text, const char *szKind, const CStdString &sText, int iLine ) {
			text.LoadFromFont( THEME->GetPath( EC_FONTS, "ScreenEnding", ssprintf( "stats %s", szKind ) ) );
			text.SetText( sText );
			text.SetName( ssprintf( "Stats%sP%dLine%d", szKind[0] == 't' ? "Title" : "Value", p + 1, iLine + 1 ) );
			ActorUtil::SetXYAndOnCommand( &text, GetName() );
			AddChild( &text );
		};
		for( int i = 0; i < NUM_LINES; ++i )
		{
			AddText( m_textStatsTitle[p][i], "title", GetStatsLineTitle( p, i ), i );
			AddText( m_textStatsValue[p][i], "value", GetStatsLineValue( p, i ), i );
		}

		Sprite &card = m_sprRemoveMemoryCard[p];
		card.SetName( ssprintf( "RemoveCardP%d", p + 1 ) );
		card.Load( THEME->GetPath( EC_GRAPHICS, "ScreenEnding", ssprintf( "remove card P%d", p + 1 ) ) );
		// Without a card manager the player counts as having no card, which hides the note below.
		const MemoryCardState mcs = MEMCARDMAN ? MEMCARDMAN->GetCardState( p ) : MEMORY_CARD_STATE_NONE;
		// The hidden note is still placed and added, so the rest of the setup is the same with or
		// without a card.
		if( mcs == MEMORY_CARD_STATE_REMOVED || mcs == MEMORY_CARD_STATE_NONE )
			card.SetVisible( false );
		ActorUtil::SetXYAndOnCommand( &card, GetName() );
		// Taking this player's card out hides the note.
		card.AddCommand( ssprintf( "CardRemovedP%dMessage", p + 1 ), apActorCommands( new ActorCommands( "hidden,1" ) ) );
		AddChild( &card );
	}

	SortByDrawOrder();
	if( SOUND )
		SOUND->PlayOnceFromAnnouncer( "music scroll" );

	// The game ends once its statistics have been read.
	GAMESTATE->Reset();
}

void ScreenEnding::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// Start asks for the fade to the next screen, unless the screen is still fading in or already
	// fading out.
	if( !m_In.IsTransitioning() && !m_Out.IsTransitioning() && MenuI.IsValid() && MenuI.button == MENU_BUTTON_START )
		SCREENMAN->PostMessageToTopScreen( SM_BeginFadingOut, 0 );
	// The base sees the event as well, and there Start can leave for the start screen. In pay mode
	// with too few coins it refuses, and only the fade asked for above remains.
	ScreenAttract::Input( DeviceI, type, GameI, MenuI, StyleI );
}

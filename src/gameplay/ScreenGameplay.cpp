/*
 * Runs a stage of play, from building its actors to handing on its statistics. Init creates the
 * meters, displays and score keepers, fills the queues and loads the first song; Update follows
 * the music or the screen's clock, checks for failure and notices the song's end. Phases are
 * linked by screen messages: the in transition leads to "ready", then "go", then SM_NotesEnded,
 * which either loads the next course song or leaves the stage. GAMESTATE and STATSMAN carry the
 * state shared with the players and displays. A refused stage keeps only its way out.
 */
#include "core/global.h"
#include "gameplay/ScreenGameplay.h"
#include "actors/ActorUtil.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteDataWithScoring.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/CommandLine.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "gameplay/CombinedLifeMeterTug.h"
#include "gameplay/LifeMeterBar.h"
#include "gameplay/LifeMeterBattery.h"
#include "gameplay/LifeMeterTime.h"
#include "gameplay/OnlineHooks.h"
#include "gameplay/ScoreDisplayBattle.h"
#include "gameplay/ScoreDisplayLifeTime.h"
#include "gameplay/ScoreDisplayNormal.h"
#include "gameplay/ScoreDisplayOni.h"
#include "gameplay/ScoreDisplayPercentage.h"
#include "gameplay/ScoreDisplayRave.h"
#include "gamestate/GameState.h"
#include "gamestate/Inventory.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/ScoreKeeperMAX2.h"
#include "gamestate/ScoreKeeperRave.h"
#include "gamestate/StatsManager.h"
#include "input/LightsManager.h"
#include "input/MemoryCardManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include "songs/formats/LyricsLoader.h"
#include "sound/GameSoundManager.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>
#include <fstream>

REGISTER_SCREEN_CLASS( ScreenGameplay );

AutoScreenMessage( SM_NotesEnded );
AutoScreenMessage( SM_PlayGo );
AutoScreenMessage( SM_LoadNextSong );
AutoScreenMessage( SM_StartLoadingNextSong );
AutoScreenMessage( SM_GoToScreenAfterBack );
AutoScreenMessage( SM_BeginFailed );
AutoScreenMessage( SM_LeaveGameplay );
AutoScreenMessage( SM_StartHereWeGo );
AutoScreenMessage( SM_StopHereWeGo );

// These numbers are fixed and the handler computes with them, so each range must stay consecutive.
// The combo messages run from 17 to 26: 17 gives (17 - 17 + 1) * 100 = 100 and 26 gives 1000. The
// battle trick and damage messages yield levels 1 to 3 in the same way.
static const ScreenMessage SM_Pause = 13;
static const ScreenMessage SM_PlayToasty = 16;
static const ScreenMessage SM_100Combo = 17;
static const ScreenMessage SM_1000Combo = 26;
static const ScreenMessage SM_ComboStopped = 27;
static const ScreenMessage SM_ComboContinuing = 28;
static const ScreenMessage SM_BattleTrickLevel1 = 30;
static const ScreenMessage SM_BattleTrickLevel3 = 32;
static const ScreenMessage SM_BattleDamageLevel1 = 33;
static const ScreenMessage SM_BattleDamageLevel3 = 35;

// The first is how many seconds a give-up button must be held. The second is the music second at
// which an online stage starts, negative so that there is a lead-in.
static Preference<float> g_fGiveUpTime( "GiveUpTime", 2.5f );
static Preference<float> g_fNetworkStartOffset( "NetworkStartOffset", -3.0f );

// Stored in GAMESTATE->m_iScreenID while notes are being played; the end of a song, leaving the
// stage and backing out set it to 0 again.
static const int SCREEN_ID_PLAYING = 573555;
// Finishing the tweens comes first, or a running one would overwrite the values that follow. The
// command also moves the actor to 0,0, so whoever runs it on a placed actor must set its position
// again afterwards.
static const char RESET_COMMAND[] = "finishtweening;stopeffect;blend,normal;hidden,0;x,0;y,0;z,0;zoom,1;zoomz,1;"
	"rotationx,0;rotationy,0;rotationz,0;skewx,0;basezoomx,1;basezoomy,1;aux,0;";

// Set by Ctrl+0 for the rest of the stage, cleared by Ctrl+R: while set,
// song backgrounds stay unloaded and the player's attacks are not launched.
static bool g_bSaltyReset[NUM_PLAYERS] = { false, false };

// The game state's script hooks reach whatever screen is on top.
static Screen *TopScreen() { return SCREENMAN ? SCREENMAN->GetTopScreen() : nullptr; }
// The comma expression registers the hooks while this constant is being initialised. Each hook
// looks up the top screen when it is called and keeps no screen pointer, so it cannot reach a
// screen that has since been deleted.
static const bool g_bScriptHooks = ( GameState::SetScriptHooks( {
	[]( float fSeconds ) { if( Screen *p = TopScreen() ) p->SetSongPosition( fSeconds ); },
	[]() { if( Screen *p = TopScreen() ) p->ReloadSteps(); },
	[]( int iSlot ) { if( Screen *p = TopScreen() ) p->UnloadSteps( iSlot ); },
	[]() { if( SCREENMAN ) SCREENMAN->PostMessageToTopScreen( SM_NotesEnded, 0 ); } } ), true );

namespace
{
// Only enabled players count, so a flag left on a player who is no longer enabled does not
// suppress the backgrounds.
bool AnySaltyReset()
{
	FOREACH_EnabledPlayer( pn )
		if( g_bSaltyReset[pn] )
			return true;
	return false;
}

float ScreenCenterX() { return ScreenDimensions::GetScreenWidth() / 2; }
float ScreenCenterY() { return ScreenDimensions::GetScreenHeight() / 2; }

CStdString StyleTypeName( StyleType st )
{
	switch( st )
	{
	case STYLE_TYPE_ONE_PLAYER_ONE_SIDE: return "OnePlayerOneSide";
	case STYLE_TYPE_TWO_PLAYERS_TWO_SIDES: return "TwoPlayersTwoSides";
	case STYLE_TYPE_ONE_PLAYER_TWO_SIDES: return "OnePlayerTwoSides";
	default: return "Invalid";
	}
}

void LoadFont( BitmapText &text, const CStdString &sGroup, const CStdString &sFont )
{
	text.LoadFromFont( THEME->GetPath( EC_FONTS, sGroup, sFont ) );
}

bool IsBattleOrRave() { return GAMESTATE->m_PlayMode == PLAY_MODE_BATTLE || GAMESTATE->m_PlayMode == PLAY_MODE_RAVE; }
}

ScreenGameplay::ScreenGameplay( const CStdString &sName ):
	ScreenWithMenuElements( sName ),
	PLAYER_TYPE( sName, "PlayerType" ),
	GIVE_UP_TEXT( sName, "GiveUpText" ),
	GIVE_UP_ABORTED_TEXT( sName, "GiveUpAbortedText" ),
	MUSIC_FADE_OUT_SECONDS( sName, "MusicFadeOutSeconds" ),
	START_GIVES_UP( sName, "StartGivesUp" ),
	BACK_GIVES_UP( sName, "BackGivesUp" ),
	GIVING_UP_GOES_TO_PREV_SCREEN( sName, "GivingUpGoesToPrevScreen" ),
	GIVING_UP_GOES_TO_NEXT_SCREEN( sName, "GivingUpGoesToNextScreen" ),
	FAIL_AFTER_30_MISSES( sName, "FailAfter30Misses" ),
	USE_FORCED_MODIFIERS_IN_BEGINNER( sName, "UseForcedModifiersInBeginner" ),
	FORCED_MODIFIERS_IN_BEGINNER( sName, "ForcedModifiersInBeginner" )
{
	// Init may return early for a refused stage. Null pointers here let the destructor delete
	// whatever was made and pass over the rest.
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_pLifeMeter[p] = nullptr;
		m_pPrimaryScoreDisplay[p] = m_pSecondaryScoreDisplay[p] = nullptr;
		m_pPrimaryScoreKeeper[p] = m_pSecondaryScoreKeeper[p] = nullptr;
		m_pInventory[p] = nullptr;
	}
	m_GiveUpTimer.SetZero();
}

// The caller owns the result; Init stores it and the destructor deletes it. The flag matters only
// in the oni and endless modes, and the percentage preference only in the others.
ScoreDisplay *ScreenGameplay::MakeScoreDisplay( bool bLifeTime )
{
	switch( GAMESTATE->m_PlayMode )
	{
	case PLAY_MODE_REGULAR:
	case PLAY_MODE_NONSTOP:
	case PLAY_MODE_BATTLE:
	case PLAY_MODE_RAVE:
		if( PREFSMAN->m_bPercentageScoring )
			return new ScoreDisplayPercentage;
		return new ScoreDisplayNormal;
	case PLAY_MODE_ONI:
	case PLAY_MODE_ENDLESS:
		if( bLifeTime )
			return new ScoreDisplayLifeTime;
		return new ScoreDisplayOni;
	default:
		FAIL_M( ssprintf( "PlayMode %d", (int) GAMESTATE->m_PlayMode ) );
	}
	return nullptr;
}

// Marks the stage as unplayable and tells the player why. It does not stop the caller, which must
// return by itself, and Init has to test m_bRefused after calling something that may refuse.
void ScreenGameplay::Refuse( const CStdString &sWhy )
{
	if( LOG )
		LOG->Warn( "%s", sWhy.c_str() );
	if( SCREENMAN )
		SCREENMAN->SystemMessage( sWhy );
	m_bRefused = true;
}

// The metric name joins slot and style type, for example "PlayerP1OnePlayerOneSideX". Slots past
// the real players have no metric and stay in the centre, and so does a one-sided single player
// under the solo preference, outside battle and rave.
float ScreenGameplay::GetPlayerX( int iSlot ) const
{
	float fX = ScreenCenterX();
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	if( iSlot < NUM_PLAYERS && pStyle )
		fX = THEME->GetMetricF( GetName(), ssprintf( "PlayerP%d%sX", iSlot + 1, StyleTypeName( pStyle->m_StyleType ).c_str() ) );
	if( PREFSMAN->m_bSoloSingle && !IsBattleOrRave() && pStyle && pStyle->m_StyleType == STYLE_TYPE_ONE_PLAYER_ONE_SIDE )
		fX = ScreenCenterX();
	return fX;
}

void ScreenGameplay::Init()
{
	ScreenWithMenuElements::Init();

	m_bCtrlHeld = false;
	m_bLifeBarsForced = false;
	m_bEasterEggLights = false;
	m_CabinetLightsNoteData.Init();
	if( PREFSMAN->m_bHBTConnected )
	{
		for( auto &a: m_fPadLampLevels )
			for( float &f: a )
				f = 0;
		if( PADLAMPS().SetMode )
			PADLAMPS().SetMode( 1 );
	}
	// Holds off memory card mounting during play. The destructor releases it under the same
	// demonstration test, so the two conditions must stay alike.
	if( !GAMESTATE->m_bDemonstrationOrJukebox && MEMCARDMAN )
		MEMCARDMAN->PauseMountingThread( 99999 );

	m_pSoundMusic = nullptr;
	m_bPaused = false;

	GAMESTATE->m_bPaused = false;
	if( SOUND )
		SOUND->HandleSongTimer( false );

	if( GAMESTATE->m_pCurSong == nullptr && GAMESTATE->m_pCurCourse == nullptr )
	{
		// Nothing to play: the base only; Back leaves without statistics.
		m_bRefused = true;
		return;
	}
	// Play mode, style and life type are checked before anything is allocated, because later
	// switches on them end in FAIL_M and the style is dereferenced without a test.
	if( GAMESTATE->m_PlayMode < 0 || GAMESTATE->m_PlayMode >= NUM_PLAY_MODES || GAMESTATE->GetCurrentStyle() == nullptr )
	{
		Refuse( GAMESTATE->GetCurrentStyle() == nullptr ? "Assertion 'GAMESTATE->GetCurrentStyle()' failed" :
			ssprintf( "Assertion 'PlayMode %d is valid' failed", (int) GAMESTATE->m_PlayMode ) );
		return;
	}
	if( GAMESTATE->m_SongOptions.m_LifeType < 0 || GAMESTATE->m_SongOptions.m_LifeType >= SongOptions::NUM_LIFE_TYPES )
	{
		Refuse( ssprintf( "Assertion 'LifeType %d is valid' failed", (int) GAMESTATE->m_SongOptions.m_LifeType ) );
		return;
	}

	// LoadNextSong and FinishStageStatistics restore the options stored here, so this must happen
	// before the first attack changes them.
	GAMESTATE->StoreSelectedOptions();
	if( !GAMESTATE->IsExtraStage() && !GAMESTATE->IsExtraStage2() )
		FOREACH_HumanPlayer( pn )
			GAMESTATE->SaveCurrentSettingsIntoProfile( pn );
	GAMESTATE->BeginStage();

	// Potential CPU players play the first human's chart.
	const PlayerNumber pnHuman = GAMESTATE->GetFirstHumanPlayer();
	if( pnHuman != PLAYER_INVALID )
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( !GAMESTATE->IsHumanPlayer( (PlayerNumber) p ) )
				GAMESTATE->m_pCurSteps[p].Set( GAMESTATE->m_pCurSteps[pnHuman].Get() );

	if( GAMESTATE->IsCourseMode() && !GAMESTATE->m_bDemonstrationOrJukebox && PROFILEMAN )
		FOREACH_EnabledPlayer( pn )
			PROFILEMAN->IncrementCoursePlayCount( GAMESTATE->m_pCurCourse, GAMESTATE->m_pCurTrail[pn], pn );

	StageStats &ss = STATSMAN->m_CurStageStats;
	ss.playMode = GAMESTATE->m_PlayMode;
	ss.pStyle = GAMESTATE->GetCurrentStyle();
	for( int p = 0; p < NUM_PLAYERS; ++p )
		ss.m_player[p].UpdateComboList( 0, true );
	// 1 is an ordinary stage, 2 the extra stage and 3 the second extra stage.
	ss.StageType = GAMESTATE->IsExtraStage() ? 2 : GAMESTATE->IsExtraStage2() ? 3 : 1;
	GAMESTATE->m_iForceSmoothLines = -1;
	GAMESTATE->m_bRecompileShadersOnResize = true;

	int iScoringType = PREFSMAN->m_ScoringType;
	if( iScoringType != 0 && iScoringType != 1 )
	{
		if( LOG )
			LOG->Warn( "ScoringType %d is not known; scoring as 0", iScoringType );
		iScoringType = 0;
	}
	// Both players get a keeper even when one of them is not enabled, since the Player objects of
	// all real slots are handed one further down. Only rave has a second keeper, which feeds the
	// super meter.
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		PlayerState *pPs = GAMESTATE->m_pPlayerState[p];
		m_pPrimaryScoreKeeper[p] = new ScoreKeeperMAX2( pPs, &ss.m_player[p] );
		if( GAMESTATE->m_PlayMode == PLAY_MODE_RAVE )
			m_pSecondaryScoreKeeper[p] = new ScoreKeeperRave( pPs, &ss.m_player[p] );
	}

	SetPlayState( PLAYSTATE_PREPARING );
	m_bZeroDeltaOnNextUpdate = false;

	// Read once for the whole of Init. With the flag still set from an earlier Ctrl+0, the song
	// backgrounds are neither added as children nor initialised.
	const bool bSalty = AnySaltyReset();
	if( !bSalty )
	{
		m_SongBackground.SetName( "SongBackground" );
		// Children are stacked by draw order once SortByDrawOrder runs at the end of Init: the
		// song backgrounds at -200 and -199, the static one at -197 over them, the song foreground
		// at 101 and the closing transitions at 109 on top.
		m_SongBackground.SetDrawOrder( -200 );
		ActorUtil::RunOnCommand( m_SongBackground, GetName(), this );
		AddChild( &m_SongBackground );
		m_SongBackground2.SetName( "SongBackground2" );
		m_SongBackground2.SetDrawOrder( -199 );
		AddChild( &m_SongBackground2 );
		m_SongForeground.SetName( "SongForeground" );
		m_SongForeground.SetDrawOrder( 101 );
		AddChild( &m_SongForeground );
	}

	m_sprStaticBackground.SetName( "StaticBG" );
	m_sprStaticBackground.Load( THEME->GetPath( EC_GRAPHICS, GetName(), "Static Background" ) );
	ActorUtil::SetXYFromMetrics( &m_sprStaticBackground, GetName() );
	m_sprStaticBackground.SetDrawOrder( -197 );
	AddChild( &m_sprStaticBackground );

	if( !GAMESTATE->m_bDemonstrationOrJukebox )
	{
		m_Toasty.SetName( "Toasty" );
		m_Toasty.Load( THEME->GetPath( EC_BGANIMATIONS, GetName(), "toasty" ) );
		AddChild( &m_Toasty );
	}

	// There are more slots than players. Slot i belongs to player i % NUM_PLAYERS, so slot
	// NUM_PLAYERS is a further playfield of the first player. Such extra slots start hidden and
	// not awake, and are drawn at 98, just under the song foreground.
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		const PlayerNumber pn = (PlayerNumber) ( i % NUM_PLAYERS );
		if( !GAMESTATE->IsPlayerEnabled( pn ) )
			continue;
		if( i >= NUM_PLAYERS )
			m_Player[i].SetDrawOrder( 98 );
		m_Player[i].SetName( ssprintf( "PlayerP%i", i + 1 ) );
		m_Player[i].SetXY( GetPlayerX( i ), ScreenCenterY() );
		PlayerState *pPs = GAMESTATE->m_pPlayerState[i];
		pPs->m_InputPlayer = i;
		pPs->m_bAwake = i < NUM_PLAYERS;
		m_Player[i].SetVisible( i < NUM_PLAYERS );
		AddChild( &m_Player[i] );
	}

	FOREACH_EnabledPlayer( pn )
	{
		m_sprOniGameOver[pn].SetName( ssprintf( "OniGameOverP%i", pn + 1 ) );
		m_sprOniGameOver[pn].Load( THEME->GetPath( EC_GRAPHICS, GetName(), "oni gameover" ) );
		ActorUtil::SetXYAndOnCommand( &m_sprOniGameOver[pn], GetName(), this );
		AddChild( &m_sprOniGameOver[pn] );
	}

	m_NextSong.SetName( "NextSong" );
	m_NextSong.Load( THEME->GetPath( EC_BGANIMATIONS, GetName(), "next course song" ) );
	m_NextSong.SetDrawOrder( 109 );
	AddChild( &m_NextSong );
	m_SongFinished.SetName( "SongFinished" );
	m_SongFinished.SetDrawOrder( 109 );
	AddChild( &m_SongFinished );

	const bool bBattery = GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_BATTERY;
	{
		const CStdString sPath = THEME->GetPath( EC_GRAPHICS, GetName(), bBattery ? "oni life frame" : "life frame" );
		m_pLifeFrame.reset( ActorUtil::MakeActor( RageTextureID( sPath ) ) );
		// Later code places and tweens this actor without a null test, so a graphic that could not
		// be made is replaced by a hidden placeholder.
		if( !m_pLifeFrame )
			m_pLifeFrame.reset( ActorUtil::MakeHiddenPlaceholder() );
		m_pLifeFrame->SetName( "LifeFrame" );
		ActorUtil::SetXYFromMetrics( m_pLifeFrame.get(), GetName() );
		AddChild( m_pLifeFrame.get() );
	}
	m_sprScoreFrame.SetName( "ScoreFrame" );
	m_sprScoreFrame.Load( THEME->GetPath( EC_GRAPHICS, GetName(), bBattery ? "oni score frame" : "score frame" ) );
	ActorUtil::SetXYFromMetrics( &m_sprScoreFrame, GetName() );
	AddChild( &m_sprScoreFrame );

	// Battle and rave share one tug meter between the players. The single meters below are then
	// not made, which is why the rest of the screen tests both kinds of pointer.
	if( IsBattleOrRave() )
	{
		CombinedLifeMeterTug *pTug = new CombinedLifeMeterTug;
		pTug->SetName( "CombinedLife" );
		ActorUtil::SetXYFromMetrics( pTug, GetName() );
		AddChild( pTug );
		m_pCombinedLifeMeter = pTug;
	}

	const OnlineHooks &online = ONLINEHOOKS();
	if( online.StartRequest )
		online.StartRequest( 0 );

	if( !IsBattleOrRave() )
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			// The loop covers all players because the metric can ask for a meter on the side
			// nobody plays. Such a meter is still tweened with the others.
			const PlayerNumber pn = (PlayerNumber) p;
			if( !GAMESTATE->IsPlayerEnabled( pn ) && !THEME->GetMetricB( GetName(), "ShowLifeMeterForDisabledPlayers" ) )
				continue;
			LifeMeter *pLM = nullptr;
			switch( GAMESTATE->m_SongOptions.m_LifeType )
			{
			case SongOptions::LIFE_BAR: pLM = new LifeMeterBar; break;
			case SongOptions::LIFE_BATTERY: pLM = new LifeMeterBattery; break;
			case SongOptions::LIFE_TIME: pLM = new LifeMeterTime; break;
			default: FAIL_M( ssprintf( "LifeType %d", (int) GAMESTATE->m_SongOptions.m_LifeType ) );
			}
			pLM->Load( pn );
			pLM->SetName( ssprintf( "LifeP%d", p + 1 ) );
			ActorUtil::SetXYFromMetrics( pLM, GetName() );
			AddChild( pLM );
			m_pLifeMeter[p] = pLM;
		}

	// The online scoreboard, on the side no player uses.
	const PlayerNumber pnBoard = GAMESTATE->GetFirstDisabledPlayer();
	// Needs a free side: with both players enabled or one player using both sides there is no room
	// for the board.
	if( online.Connected() && !GAMESTATE->PlayerUsingBothSides() && pnBoard != PLAYER_INVALID )
	{
		for( int c = 0; c < 3; ++c )
		{
			BitmapText &t = m_Scoreboard[c];
			LoadFont( t, GetName(), "scoreboard" );
			t.SetShadowLength( 0 );
			t.SetName( ssprintf( "ScoreboardC%iP%i", c + 1, pnBoard + 1 ) );
			ActorUtil::SetXYFromMetrics( &t, GetName() );
			AddChild( &t );
			t.SetText( online.GetScoreboard ? online.GetScoreboard( c ) : CStdString() );
			t.SetVertAlign( align_top );
		}
		m_bShowScoreboard = true;
	}

	m_MaxCombo.SetName( "MaxCombo" );
	LoadFont( m_MaxCombo, GetName(), "max combo" );
	ActorUtil::SetXYFromMetrics( &m_MaxCombo, GetName() );
	if( GAMESTATE->m_MasterPlayerNumber != PLAYER_INVALID )
		m_MaxCombo.SetText( ssprintf( "%d", ss.m_player[GAMESTATE->m_MasterPlayerNumber].GetMaxCombo().cnt ) );
	AddChild( &m_MaxCombo );

	// The comparison reads the statistics of players 0 and 1 directly, so it is limited to the
	// style with two players on two sides.
	m_bCompareScores = THEME->GetMetricB( GetName(), "CompareScores" ) &&
		GAMESTATE->GetCurrentStyle()->m_StyleType == STYLE_TYPE_TWO_PLAYERS_TWO_SIDES;
	// No outcome in UpdateAheadBehind equals -1, so its first call always plays a command.
	m_iLastWinner = -1;

	const bool bShowScoreInRave = THEME->GetMetricB( GetName(), "ShowScoreInRave" );
	FOREACH_EnabledPlayer( pn )
	{
		ScoreDisplay *pSD = MakeScoreDisplay( GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_TIME );
		pSD->Init( GAMESTATE->m_pPlayerState[pn] );
		pSD->SetName( ssprintf( "ScoreP%d", pn + 1 ) );
		pSD->SetEffectClock( CLOCK_BGM_BEAT );
		if( m_bCompareScores )
		{
			// The metric name is built from the actor's name, as in "ScoreP1AheadCommand", so
			// SetName has to come before this.
			pSD->AddCommand( "Ahead", THEME->GetMetricA( GetName(), pSD->GetName() + "AheadCommand" ) );
			pSD->AddCommand( "Behind", THEME->GetMetricA( GetName(), pSD->GetName() + "BehindCommand" ) );
		}
		ActorUtil::SetXYFromMetrics( pSD, GetName() );
		// In rave the display may be left out of the children, yet it is still created: the player
		// reports scores to it and the destructor deletes it through the member.
		if( GAMESTATE->m_PlayMode != PLAY_MODE_RAVE || bShowScoreInRave )
			AddChild( pSD );
		m_pPrimaryScoreDisplay[pn] = pSD;

		// The competitive modes show the player's items (battle) or super
		// meter (rave) beside the score.
		ScoreDisplay *pSecondary = nullptr;
		if( GAMESTATE->m_PlayMode == PLAY_MODE_RAVE )
			pSecondary = new ScoreDisplayRave;
		else if( GAMESTATE->m_PlayMode == PLAY_MODE_BATTLE )
			pSecondary = new ScoreDisplayBattle;
		if( pSecondary )
		{
			pSecondary->Init( GAMESTATE->m_pPlayerState[pn] );
			pSecondary->SetName( ssprintf( "SecondaryScoreP%d", pn + 1 ) );
			ActorUtil::SetXYFromMetrics( pSecondary, GetName() );
			AddChild( pSecondary );
			m_pSecondaryScoreDisplay[pn] = pSecondary;
		}

		// Battle items are earned by combo into the player state's slots,
		// which the battle display shows; the inventory draws nothing.
		if( GAMESTATE->m_PlayMode == PLAY_MODE_BATTLE )
		{
			m_pInventory[pn] = new Inventory;
			m_pInventory[pn]->SetName( ssprintf( "InventoryP%d", pn + 1 ) );
			m_pInventory[pn]->Load( GAMESTATE->m_pPlayerState[pn] );
			AddChild( m_pInventory[pn] );
		}
	}

	// The same flag hides the course song number and the stage frame.
	const bool bHideStage = GAMESTATE->m_iSRT == 1 || !PREFSMAN->m_bShowStageNumberOnGameplayScreen;
	m_sprCourseSongNumber.SetName( "CourseSongNumber" );
	ActorUtil::SetXYFromMetrics( &m_sprCourseSongNumber, GetName() );
	m_sprCourseSongNumber.SetVisible( !bHideStage );
	FOREACH_EnabledPlayer( pn )
	{
		m_textSongNumber[pn].SetName( ssprintf( "SongNumberP%d", pn + 1 ) );
		LoadFont( m_textSongNumber[pn], GetName(), "song num" );
		m_textSongNumber[pn].SetShadowLength( 0 );
		ActorUtil::SetXYFromMetrics( &m_textSongNumber[pn], GetName() );
		m_textSongNumber[pn].SetText( "" );
		m_textSongNumber[pn].SetDiffuse( RageColor( 0, 0.5f, 1, 1 ) );

		m_textStepsDescription[pn].SetName( ssprintf( "StepsDescriptionP%i", pn + 1 ) );
		LoadFont( m_textStepsDescription[pn], GetName(), "StepsDescription" );
		ActorUtil::SetXYFromMetrics( &m_textStepsDescription[pn], GetName() );
		AddChild( &m_textStepsDescription[pn] );
	}
	if( GAMESTATE->IsCourseMode() )
	{
		// The numbers are set up in every mode but become children only in a course, so elsewhere
		// their text can be set without being drawn.
		AddChild( &m_sprCourseSongNumber );
		FOREACH_EnabledPlayer( pn )
			AddChild( &m_textSongNumber[pn] );
	}

	{
		const CStdString sPath = THEME->GetPath( EC_GRAPHICS, GetName(), "stage frame" );
		m_pStageFrame.reset( ActorUtil::MakeActor( RageTextureID( sPath ) ) );
		if( !m_pStageFrame )
			m_pStageFrame.reset( ActorUtil::MakeHiddenPlaceholder() );
		m_pStageFrame->SetName( "StageFrame" );
		ActorUtil::SetXYFromMetrics( m_pStageFrame.get(), GetName() );
		if( bHideStage )
			m_pStageFrame->SetVisible( false );
		AddChild( m_pStageFrame.get() );
	}
	if( GAMESTATE->m_pCurStyle.Get() != nullptr && !GAMESTATE->IsCourseMode() && !PREFSMAN->m_bShowStageNumberOnGameplayScreen )
		HideStageGraphics();

	FOREACH_EnabledPlayer( pn )
	{
		m_textPlayerOptions[pn].SetName( ssprintf( "PlayerOptionsP%d", pn + 1 ) );
		LoadFont( m_textPlayerOptions[pn], GetName(), "player options" );
		m_textPlayerOptions[pn].SetShadowLength( 0 );
		ActorUtil::SetXYFromMetrics( &m_textPlayerOptions[pn], GetName() );
		AddChild( &m_textPlayerOptions[pn] );
	}
	m_textSongOptions.SetName( "SongOptions" );
	LoadFont( m_textSongOptions, GetName(), "song options" );
	m_textSongOptions.SetShadowLength( 0 );
	ActorUtil::SetXYFromMetrics( &m_textSongOptions, GetName() );
	m_textSongOptions.SetText( GAMESTATE->m_SongOptions.GetString() );
	AddChild( &m_textSongOptions );

	FOREACH_EnabledPlayer( pn )
	{
		m_ActiveAttackList[pn].SetName( ssprintf( "ActiveAttackListP%d", pn + 1 ) );
		m_ActiveAttackList[pn].LoadFromFont( THEME->GetPath( EC_FONTS, GetName(), "ActiveAttackList" ) );
		m_ActiveAttackList[pn].Init( GAMESTATE->m_pPlayerState[pn] );
		ActorUtil::SetXYFromMetrics( &m_ActiveAttackList[pn], GetName() );
		AddChild( &m_ActiveAttackList[pn] );
	}

	FOREACH_EnabledPlayer( pn )
	{
		m_DifficultyIcon[pn].Load( THEME->GetPath( EC_GRAPHICS, GetName(), ssprintf( "difficulty icons %dx%d", NUM_PLAYERS, NUM_DIFFICULTIES ) ) );
		AddChild( &m_DifficultyIcon[pn] );
		m_DifficultyMeter[pn].Load( GetName() + ssprintf( " DifficultyMeterP%d", pn + 1 ) );
		AddChild( &m_DifficultyMeter[pn] );
	}

	if( PREFSMAN->m_bShowLyrics )
		AddChild( &m_LyricDisplay );

	m_BPMDisplay.SetName( "BPMDisplay" );
	m_BPMDisplay.Load();
	ActorUtil::SetXYFromMetrics( &m_BPMDisplay, GetName() );
	AddChild( &m_BPMDisplay );

	if( !GAMESTATE->m_bDemonstrationOrJukebox )
	{
		// A draw order of 0 leaves the default, so "ready" and "go" stay among the ordinary
		// children while "cleared" and "failed" cover the field.
		struct { Transition *p; const char *szName; const char *szElement; int iDrawOrder; } transitions[] = {
			{ &m_Ready, "Ready", "ready", 0 }, { &m_Go, "Go", "go", 0 },
			{ &m_Cleared, "Cleared", "cleared", 109 }, { &m_Failed, "Failed", "failed", 109 } };
		for( const auto &t: transitions )
		{
			t.p->SetName( t.szName );
			t.p->Load( THEME->GetPath( EC_BGANIMATIONS, GetName(), t.szElement ) );
			if( t.iDrawOrder )
				t.p->SetDrawOrder( t.iDrawOrder );
			AddChild( t.p );
		}
		m_Extra.SetName( "Extra" );
		// The announcement must be loaded before anyone knows whether the extra stage is earned:
		// "extra1" on the final stage, "extra2" on the extra stage itself. SM_LeaveGameplay
		// decides whether it plays.
		if( PREFSMAN->m_bAllowExtraStage && GAMESTATE->IsFinalStage() )
			m_Extra.Load( THEME->GetPath( EC_BGANIMATIONS, GetName(), "extra1" ) );
		else if( PREFSMAN->m_bAllowExtraStage && GAMESTATE->IsExtraStage() )
			m_Extra.Load( THEME->GetPath( EC_BGANIMATIONS, GetName(), "extra2" ) );
		m_Extra.SetDrawOrder( 109 );
		AddChild( &m_Extra );

		if( IsBattleOrRave() )
		{
			for( int p = 0; p < NUM_PLAYERS; ++p )
			{
				m_Win[p].SetName( ssprintf( "WinP%d", p + 1 ) );
				m_Win[p].Load( THEME->GetPath( EC_BGANIMATIONS, GetName(), ssprintf( "win p%d", p + 1 ) ) );
				AddChild( &m_Win[p] );
			}
			m_Draw.SetName( "Draw" );
			m_Draw.Load( THEME->GetPath( EC_BGANIMATIONS, GetName(), "draw" ) );
			AddChild( &m_Draw );
		}

		m_textDebug.SetName( "Debug" );
		LoadFont( m_textDebug, "Common", "normal" );
		ActorUtil::SetXYFromMetrics( &m_textDebug, GetName() );
		m_textDebug.SetDrawOrder( 109 );
		AddChild( &m_textDebug );

		if( GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2() )
		{
			m_textSurviveTime.SetName( "SurviveTime" );
			LoadFont( m_textSurviveTime, GetName(), "survive time" );
			m_textSurviveTime.SetShadowLength( 0 );
			ActorUtil::SetXYFromMetrics( &m_textSurviveTime, GetName() );
			// Starts fully transparent; the text is filled in and shown when the stage is failed.
			m_textSurviveTime.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
			m_textSurviveTime.SetDrawOrder( 109 );
			AddChild( &m_textSurviveTime );
		}
	}

	if( !bSalty )
		m_SongBackground.Init();

	if( !GAMESTATE->m_bDemonstrationOrJukebox )
	{
		m_soundAssistTick.Load( THEME->GetPath( EC_SOUNDS, GetName(), "assist tick" ), true );
		if( GAMESTATE->m_PlayMode == PLAY_MODE_BATTLE )
			for( int i = 0; i < 3; ++i )
				m_soundBattleTrickLevel[i].Load( THEME->GetPath( EC_SOUNDS, GetName(), ssprintf( "battle trick level%d", i + 1 ) ), true );
	}

	// Each playfield's note field loads the skins in use when it is made: a
	// slot that has none yet takes its options' skin first.
	for( int i = 0; i < NUM_SLOTS; ++i )
		if( GAMESTATE->m_pPlayerState[i]->m_BeatToNoteSkin.empty() )
			GAMESTATE->ResetNoteSkinsForPlayer( i );
	// This has to follow the creation of the meters, displays, inventory and keepers, whose
	// pointers are handed over here. Extra slots get null for all of them, so what they play
	// reaches no score, life or statistics.
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		PlayerState *pPs = GAMESTATE->m_pPlayerState[i];
		if( i < NUM_PLAYERS )
			m_Player[i].Init( PLAYER_TYPE, pPs, &ss.m_player[i], m_pLifeMeter[i], m_pCombinedLifeMeter,
				m_pPrimaryScoreDisplay[i], m_pSecondaryScoreDisplay[i], m_pInventory[i],
				m_pPrimaryScoreKeeper[i], m_pSecondaryScoreKeeper[i] );
		else
			m_Player[i].Init( PLAYER_TYPE, pPs, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr );
	}

	InitSongQueues();
	if( m_bRefused )
		return;
	// A player without a chart would hit the assertion on the steps in LoadNextSong. Refusing here
	// leaves a screen the player can still back out of.
	FOREACH_EnabledPlayer( pn )
		if( m_vpStepsQueue[pn].empty() )
		{
			Refuse( "Assertion '!m_vpStepsQueue[pn].empty()' failed" );
			return;
		}

	// Each keeper receives the whole queues before LoadNextSong announces the first song to it
	// with OnNextSong.
	FOREACH_EnabledPlayer( pn )
		for( ScoreKeeper *pSK: { m_pPrimaryScoreKeeper[pn], m_pSecondaryScoreKeeper[pn] } )
			if( pSK )
				pSK->Load( m_apSongsQueue, m_vpStepsQueue[pn], m_asModifiersQueue[pn] );

	// Loading places the playfields and sets the texts and the reverse-dependent names, so the On
	// commands run after it. Sorting comes last, when the children and their draw orders are
	// complete.
	LoadNextSong();
	TweenInElements();
	SortByDrawOrder();
	m_GiveUpTimer.SetZero();
}

ScreenGameplay::~ScreenGameplay()
{
	// A screen that was destroyed before its first update was never played, so the stages it used
	// are given back. A refused stage is left out because it returned before BeginStage or was
	// never playable.
	if( !m_bWasUpdated && !m_bRefused && GAMESTATE )
		GAMESTATE->ResetNumStagesOfThisSong();
	if( LOG )
		LOG->Trace( "ScreenGameplay::~ScreenGameplay()" );
	if( !GAMESTATE->m_bDemonstrationOrJukebox && MEMCARDMAN )
		MEMCARDMAN->UnPauseMountingThread();

	// The children are members or deleted below: take them out first.
	RemoveAllChildren();
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		SAFE_DELETE( m_pLifeMeter[p] );
		SAFE_DELETE( m_pPrimaryScoreDisplay[p] );
		SAFE_DELETE( m_pSecondaryScoreDisplay[p] );
		SAFE_DELETE( m_pPrimaryScoreKeeper[p] );
		SAFE_DELETE( m_pSecondaryScoreKeeper[p] );
		SAFE_DELETE( m_pInventory[p] );
	}
	SAFE_DELETE( m_pCombinedLifeMeter );
	// The sound object came from m_AutoKeysounds, so it is stopped here and not deleted.
	StopMusic();
	if( ONLINEHOOKS().Connected() && ONLINEHOOKS().ReportSongOver )
		ONLINEHOOKS().ReportSongOver();

	// A song read from a memory card is copied under "/@mem/": only that
	// copy is the engine's to remove, never a file on the card.
	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	if( pSong && FILEMAN )
	{
		const CStdString sMusic = pSong->GetMusicPath();
		if( sMusic.Left( 6 ).CompareNoCase( "/@mem/" ) == 0 && FILEMAN->DoesFileExist( sMusic ) )
			FILEMAN->Remove( sMusic );
	}
}

// Stops the sounds and the screen's clock but keeps m_pSoundMusic, so the same music can be
// started again. The online start relies on that: it starts the music, stops it and starts it once
// more at a fixed offset.
void ScreenGameplay::StopMusic()
{
	if( m_pSoundMusic )
		m_pSoundMusic->StopPlaying();
	m_soundAssistTick.StopPlaying();
	m_bClockRunning = false;
}

// The returned reference is to a member, so it lives as long as the screen. A name outside the
// table is a programming error.
const Transition &ScreenGameplay::GetTransition( const CStdString &sName ) const
{
	const struct { const char *sz; const Transition *p; } all[] = {
		{ "ready", &m_Ready }, { "go", &m_Go }, { "cleared", &m_Cleared }, { "failed", &m_Failed },
		{ "extra", &m_Extra }, { "toasty", &m_Toasty }, { "win p1", &m_Win[0] }, { "win p2", &m_Win[1] },
		{ "draw", &m_Draw }, { "next course song", &m_NextSong }, { "song finished", &m_SongFinished },
		{ "in", &m_In }, { "out", &m_Out }, { "cancel", &m_Cancel } };
	for( const auto &t: all )
		if( sName == t.sz )
			return *t.p;
	FAIL_M( sName );
}

// ---- Queues and song loading.

void ScreenGameplay::InitSongQueues()
{
	if( LOG )
		LOG->Trace( "InitSongQueues" );
	// The queues run in parallel and share the song index: one song list for the stage, one chart
	// list per player and one attack list per slot. Clearing them first allows a second call
	// without leaving old entries.
	m_apSongsQueue.clear();
	for( int p = 0; p < NUM_PLAYERS; ++p )
		m_vpStepsQueue[p].clear();
	for( int i = 0; i < NUM_SLOTS; ++i )
		m_asModifiersQueue[i].clear();

	if( GAMESTATE->IsCourseMode() )
	{
		if( GAMESTATE->m_pCurCourse == nullptr )
			return Refuse( "Assertion 'pCourse' failed" );
		// The song list follows the master player's trail, while charts and attacks come from each
		// player's own trail. The lists are meant to line up entry by entry.
		const PlayerNumber pnMaster = GAMESTATE->m_MasterPlayerNumber;
		const Trail *pTrail = pnMaster == PLAYER_INVALID ? nullptr : GAMESTATE->m_pCurTrail[pnMaster].Get();
		if( pTrail == nullptr )
			return Refuse( "Assertion 'pTrail' failed" );
		for( const TrailEntry &e: pTrail->m_vEntries )
		{
			if( e.m_pSong == nullptr )
				return Refuse( "Assertion 'e->pSong' failed" );
			m_apSongsQueue.push_back( e.m_pSong );
		}
		for( int i = 0; i < NUM_SLOTS; ++i )
		{
			const PlayerNumber pn = (PlayerNumber) ( i % NUM_PLAYERS );
			if( !GAMESTATE->IsPlayerEnabled( pn ) )
				continue;
			const Trail *pPlayerTrail = GAMESTATE->m_pCurTrail[pn].Get();
			if( pPlayerTrail == nullptr )
				return Refuse( "Assertion 'pTrail' failed" );
			for( const TrailEntry &e: pPlayerTrail->m_vEntries )
			{
				if( e.m_pSteps == nullptr )
					return Refuse( "Assertion 'e->pSteps' failed" );
				// An extra slot uses the chart of the player it belongs to, so only its attacks
				// are queued separately.
				if( i < NUM_PLAYERS )
					m_vpStepsQueue[pn].push_back( e.m_pSteps );
				AttackArray a;
				e.GetAttackArray( a );
				m_asModifiersQueue[i].push_back( a );
			}
		}
	}
	else
	{
		Song *pSong = GAMESTATE->m_pCurSong;
		m_apSongsQueue.push_back( pSong );
		for( int i = 0; i < NUM_SLOTS; ++i )
		{
			const PlayerNumber pn = (PlayerNumber) ( i % NUM_PLAYERS );
			Steps *pSteps = GAMESTATE->m_pCurSteps[pn];
			// A missing chart only leaves the player's queue empty; Init then refuses the stage.
			if( i < NUM_PLAYERS && pSteps )
				m_vpStepsQueue[pn].push_back( pSteps );

			AttackArray aa;
			// A target slot of -1 addresses every slot, any other value only the slot with that
			// number.
			for( const Attack &a: pSong->m_Attacks )
				if( a.iTargetSlot == -1 || a.iTargetSlot == i )
					aa.push_back( a );
			// The beginner modifiers apply only when the song has no attacks at all, not merely
			// none for this slot. They start at second 0, which SetUpSong turns into -1.
			if( pSong->m_Attacks.empty() && USE_FORCED_MODIFIERS_IN_BEGINNER && pSteps &&
				pSteps->GetDifficulty() == DIFFICULTY_BEGINNER )
				aa.push_back( Attack( ATTACK_LEVEL_1, 0, 0, FORCED_MODIFIERS_IN_BEGINNER, false, true, false, -1 ) );
			m_asModifiersQueue[i].push_back( aa );
		}
	}

	StageStats &ss = STATSMAN->m_CurStageStats;
	ss.vpPossibleSongs = m_apSongsQueue;
	for( int p = 0; p < NUM_PLAYERS; ++p )
		ss.m_player[p].vpPossibleSteps = m_vpStepsQueue[p];
}

// A repeating course never has a last song. Otherwise, with four songs queued, index 3 is the last
// because 3 >= 4 - 1; a single song is last at index 0. The cast keeps the subtraction signed, so
// an empty queue gives -1.
bool ScreenGameplay::IsLastCourseSong() const
{
	if( GAMESTATE->IsCourseMode() && GAMESTATE->m_pCurCourse.Get() && GAMESTATE->m_pCurCourse.Get()->m_bRepeat )
		return false;
	return GAMESTATE->GetCourseSongIndex() >= (int) m_apSongsQueue.size() - 1;
}

void ScreenGameplay::LoadCourseSongNumberGraphic( int iSongIndex )
{
	if( !GAMESTATE->IsCourseMode() )
		return;
	// Graphics are numbered from 1, so index 0 loads "course song 1". The theme need not have one
	// for every song: an empty path unloads the previous number instead of leaving it on screen.
	const CStdString sPath = THEME->GetPath( EC_GRAPHICS, GetName(), ssprintf( "course song %i", iSongIndex + 1 ), true );
	if( !sPath.empty() )
		m_sprCourseSongNumber.Load( sPath );
	else
		m_sprCourseSongNumber.UnloadTexture();
	// Loading takes time that must not reach the animations as one large step.
	if( SCREENMAN )
		SCREENMAN->ZeroNextUpdate();
}

// Splits the slot's chart in two after the style has mapped it to columns: the notes to be stepped
// on, and the automatic key sounds that m_AutoKeysounds plays. Mapping uses the owning player, so
// an extra slot gets that player's notes. Without a chart both results are empty.
void ScreenGameplay::GetSlotNotes( int iSlot, NoteData &ndPlayable, NoteData &ndKeysounds ) const
{
	const PlayerNumber pn = (PlayerNumber) ( iSlot % NUM_PLAYERS );
	const Steps *pSteps = GAMESTATE->m_pCurSteps[pn];
	NoteData ndOriginal, ndMapped;
	if( pSteps )
		pSteps->GetNoteData( ndOriginal );
	GAMESTATE->GetCurrentStyle()->MapNoteDataToColumns( pn, ndOriginal, ndMapped );
	ndPlayable = ndMapped;
	NoteDataUtil::ClearNotesOfType( ndPlayable, TapNote::autoKeysound );
	ndKeysounds = ndMapped;
	NoteDataUtil::KeepOnlyNotesOfType( ndKeysounds, TapNote::autoKeysound );
}

// Prepares chart, notes, attacks and options of one queue entry for every enabled slot, without
// touching the music. LoadNextSong uses it for the song about to be played, and
// FinishStageStatistics for songs that never will be, only to count their notes.
void ScreenGameplay::SetUpSong( int iSongIndex )
{
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		const PlayerNumber pn = (PlayerNumber) ( i % NUM_PLAYERS );
		if( !GAMESTATE->IsPlayerEnabled( pn ) )
			continue;
		PlayerState *pPs = GAMESTATE->m_pPlayerState[i];
		if( LOG )
			LOG->Trace( "SetUpSong step 1-%d", i );
		pPs->m_fLastDrawnBeat = -100;
		// The index can run past the queue in a repeating course: with three songs, index 4 takes
		// entry 1. The emptiness test also keeps the modulo from dividing by zero.
		if( i < NUM_PLAYERS && !m_vpStepsQueue[pn].empty() )
			GAMESTATE->m_pCurSteps[pn].Set( m_vpStepsQueue[pn][iSongIndex % m_vpStepsQueue[pn].size()] );
		if( LOG )
			LOG->Trace( "SetUpSong step 1a-%d", i );

		NoteData ndPlayable, ndKeysounds;
		GetSlotNotes( i, ndPlayable, ndKeysounds );
		if( LOG )
			LOG->Trace( "SetUpSong step 1b-%d", i );
		m_Player[i].Load( ndPlayable, true );
		if( LOG )
			LOG->Trace( "SetUpSong step 1c-%d", i );
		if( i < NUM_PLAYERS )
			m_AutoKeysounds.m_ndAutoKeysoundsOnly[pn] = ndKeysounds;
		if( LOG )
			LOG->Trace( "SetUpSong step 1d-%d", i );

		if( !g_bSaltyReset[pn] )
		{
			if( LOG )
				LOG->Trace( "SetUpSong step 1da-%d", i );
			// Attacks still pending from the previous song must not strike in this one.
			pPs->m_PendingAttacks.clear();
			if( LOG )
				LOG->Trace( "SetUpSong step 1db-%d", i );
			const std::vector<AttackArray> &queue = m_asModifiersQueue[i];
			// The loop variable is a copy, so turning start second 0 into -1 leaves the queued
			// attack as charted and a repeated song begins from the same data.
			if( !queue.empty() )
				for( Attack a: queue[iSongIndex % queue.size()] )
				{
					if( a.fStartSecond == 0 )
						a.fStartSecond = -1;
					GAMESTATE->LaunchAttack( i, a );
					// Attack modifiers can also name song options, which the launch does not cover
					// here. LoadNextSong restores the selected options before the next song, so
					// they do not pile up.
					GAMESTATE->m_SongOptions.FromString( a.sModifiers );
				}
			if( LOG )
				LOG->Trace( "SetUpSong step 1dc-%d", i );
		}

		if( LOG )
			LOG->Trace( "SetUpSong step 1e-%d", i );
		m_Player[i].ApplyAttacks();
		if( LOG )
			LOG->Trace( "SetUpSong step 1f-%d", i );
		// A zero step lets the game state take in the launched attacks without moving time; only
		// then can the options be rebuilt from the active ones.
		GAMESTATE->Update( 0 );
		GAMESTATE->RebuildPlayerOptionsFromActiveAttacks( i );
		if( LOG )
			LOG->Trace( "SetUpSong step 1g-%d", i );
		// The current options are assigned outright, so the song begins with its modifiers in
		// place.
		pPs->m_CurrentPlayerOptions = pPs->m_PlayerOptions;
		pPs->m_fForegroundRate = PREFSMAN->m_bRateModsAffectFGChanges ? GAMESTATE->m_SongOptions.m_fMusicRate : 1.0f;
		if( LOG )
			LOG->Trace( "SetUpSong step 1h-%d", i );
	}
}

// Returns one playfield to its plain state and its metric position, undoing what a script may have
// done to it. It runs on each song load and on the salty reset. The reset command zeroes the
// position, so SetXY has to follow it.
void ScreenGameplay::PlaceSlot( int iSlot )
{
	const PlayerNumber pn = (PlayerNumber) ( iSlot % NUM_PLAYERS );
	Player &pl = m_Player[iSlot];
	pl.RunCommands( CStdString( RESET_COMMAND ) );
	pl.SetFOV( 45 );
	PlayerState *pPs = GAMESTATE->m_pPlayerState[iSlot];
	pPs->m_InputPlayer = iSlot;
	pPs->m_bAwake = iSlot < NUM_PLAYERS;
	pl.SetVisible( iSlot < NUM_PLAYERS );
	pl.SetXY( GetPlayerX( iSlot ), ScreenCenterY() );
	for( const char *szChild: { "Judgment", "Combo" } )
	{
		// The child may be missing, and the comparison with the playfield keeps the command from
		// running on the field itself, which has been placed by now.
		Actor *pChild = pl.GetChild( szChild );
		if( pChild && pChild != &pl )
			pChild->RunCommands( CStdString( RESET_COMMAND ) );
	}
	// Meters and displays exist per player, so only the player's main slot resets them; an extra
	// slot would do it a second time.
	if( iSlot < NUM_PLAYERS )
		ResetMetersAndDisplays( pn );
	GAMESTATE->RebuildPlayerOptionsFromActiveAttacks( iSlot );
	pPs->m_CurrentPlayerOptions = pPs->m_PlayerOptions;
}

// The reset command moves each actor to the origin, so its position and On command are read from
// the metrics again afterwards. Any of the three may be null, depending on mode and life type.
void ScreenGameplay::ResetMetersAndDisplays( PlayerNumber pn )
{
	for( Actor *p: { (Actor *) m_pLifeMeter[pn], (Actor *) m_pPrimaryScoreDisplay[pn], (Actor *) m_pSecondaryScoreDisplay[pn] } )
	{
		if( p == nullptr )
			continue;
		p->RunCommands( CStdString( RESET_COMMAND ) );
		p->SetVisible( true );
		ActorUtil::SetXYAndOnCommand( p, GetName(), this );
	}
}

// The screen back to a plain state and placed from its metrics, with its
// underlay and overlay; the salty reset also runs the reset command on them.
void ScreenGameplay::ResetScreenState( bool bRunResetCommand )
{
	struct Layer { Actor *pActor; int iDrawOrder; };
	// The screen keeps its own draw order, while underlay and overlay go back to -100 and 100. A
	// theme may lack either layer, hence the null test.
	const Layer aLayers[] = { { this, GetDrawOrder() }, { GetChild( "Underlay" ), -100 }, { GetChild( "Overlay" ), 100 } };
	for( const Layer &l: aLayers )
	{
		Actor *p = l.pActor;
		if( p == nullptr )
			continue;
		p->StopEffect();
		p->StopTweening();
		p->SetVisible( true );
		p->SetDrawOrder( l.iDrawOrder );
		if( bRunResetCommand )
			p->RunCommands( CStdString( RESET_COMMAND ) );
		// Effects and tweens were stopped above, so the state initialised here is the one that
		// stays; the metrics position is applied to it last.
		p->DestTweenState().Init();
		ActorUtil::SetXYFromMetrics( p, GetName() );
	}
	SetDrawByZPosition( false );
}

// Loads the song at the current course index and brings every widget back to its start. The order
// matters: options are restored before SetUpSong launches attacks, keepers hear of the song once
// the players hold its notes, and the music is only prepared here. Starting it is left to the
// first Update or to the SM_LoadNextSong handler.
void ScreenGameplay::LoadNextSong()
{
	GAMESTATE->ResetMusicStatistics();
	m_bSongEnding = false;
	m_bInGameplayLeadIn = false;
	StageStats &ss = STATSMAN->m_CurStageStats;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		// Counted when the song is loaded, not when it ends, so the number shown starts at 1 for
		// the first song.
		++ss.m_player[p].iSongsPlayed;
		if( GAMESTATE->IsPlayerEnabled( (PlayerNumber) p ) )
			m_textSongNumber[p].SetText( ssprintf( "%d", ss.m_player[p].iSongsPlayed ) );
	}

	// The messages that announce this song run before the load and add one to the index
	// themselves; here it is used as it stands.
	const int iSongIndex = GAMESTATE->GetCourseSongIndex();
	LoadCourseSongNumberGraphic( iSongIndex );
	Song *pSong = m_apSongsQueue[iSongIndex % m_apSongsQueue.size()];
	GAMESTATE->m_pCurSong.Set( pSong );
	ss.vpPlayedSongs.push_back( pSong );

	// Drops the modifiers that the previous song's attacks wrote into the options. The battery's
	// immediate failing is set again each time, because the restore brings back the selected fail
	// type.
	GAMESTATE->RestoreSelectedOptions();
	if( GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_BATTERY )
		GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_IMMEDIATE;
	m_textSongOptions.SetText( GAMESTATE->m_SongOptions.GetString() );

	SetUpSong( iSongIndex );

	GAMESTATE->m_iForceSmoothLines = -1;
	GAMESTATE->m_bRecompileShadersOnResize = true;

	const bool bBattery = GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_BATTERY;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		if( !GAMESTATE->IsPlayerEnabled( pn ) )
			continue;
		Steps *pSteps = GAMESTATE->m_pCurSteps[pn];
		ASSERT_M( pSteps != nullptr, "Assertion 'pSteps' failed" );
		ss.m_player[p].vpPlayedSteps.push_back( pSteps );
		m_textStepsDescription[p].SetText( pSteps->GetDescription() );
		if( !GAMESTATE->m_bDemonstrationOrJukebox && PROFILEMAN )
			PROFILEMAN->IncrementStepsPlayCount( pSong, pSteps, pn );
		m_textPlayerOptions[p].SetText( GAMESTATE->m_pPlayerState[p]->m_PlayerOptions.GetString() );
		m_ActiveAttackList[p].Refresh();
		// The On command first clears a game-over sign left from before; a battery player who
		// failed an earlier song then gets it straight back.
		ActorUtil::SetXYAndOnCommand( &m_sprOniGameOver[p], GetName(), this );
		if( bBattery && ss.m_player[p].bFailed )
			m_sprOniGameOver[p].PlayCommand( "Die" );

		// The bar's difficulty grows with progress: by stage out of the songs per play in regular
		// mode, by song out of the queue in nonstop. Event mode and demonstrations are left out of
		// the regular case.
		if( GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_BAR && m_pLifeMeter[p] )
		{
			if( GAMESTATE->m_PlayMode == PLAY_MODE_REGULAR && !GAMESTATE->IsEventMode() && !GAMESTATE->m_bDemonstrationOrJukebox )
				m_pLifeMeter[p]->UpdateNonstopLifebar( GAMESTATE->m_iCurrentStageIndex, PREFSMAN->m_iSongsPerPlay, PREFSMAN->m_iProgressiveStageLifebar );
			else if( GAMESTATE->m_PlayMode == PLAY_MODE_NONSTOP )
				m_pLifeMeter[p]->UpdateNonstopLifebar( iSongIndex, (int) m_apSongsQueue.size(), PREFSMAN->m_iProgressiveNonstopLifebar );
		}

		m_DifficultyIcon[p].SetFromSteps( pn, pSteps );
		// The meter was loaded under this longer name and takes it again for SetFromSteps. The
		// shorter name given further down serves only to find its position.
		m_DifficultyMeter[p].SetName( GetName() + ssprintf( " DifficultyMeterP%d", p + 1 ) );
		m_DifficultyMeter[p].SetFromSteps( pSteps );

		NoteData ndUnused;
		// The notes are taken from the player, not from the chart, so the keepers see what
		// SetUpSong left after mapping and attacks.
		for( ScoreKeeper *pSK: { m_pPrimaryScoreKeeper[p], m_pSecondaryScoreKeeper[p] } )
			if( pSK )
				pSK->OnNextSong( iSongIndex, pSteps, &m_Player[p].GetNoteData() );
	}

	// Decides who steps: the computer at skill 5 in demonstrations, autoplay for extra slots, a
	// computer opponent with a skill derived from the chart, and otherwise whatever the autoplay
	// preference says.
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		PlayerState *pPs = GAMESTATE->m_pPlayerState[i];
		const PlayerNumber pn = (PlayerNumber) ( i % NUM_PLAYERS );
		if( GAMESTATE->m_bDemonstrationOrJukebox )
		{
			pPs->m_PlayerController = PC_CPU;
			pPs->m_iCpuSkill = 5;
		}
		else if( i >= NUM_PLAYERS )
			pPs->m_PlayerController = PC_AUTOPLAY;
		else if( GAMESTATE->IsPlayerEnabled( pn ) && GAMESTATE->IsCpuPlayer( pn ) )
		{
			pPs->m_PlayerController = PC_CPU;
			const Steps *pSteps = GAMESTATE->m_pCurSteps[pn];
			const int iMeter = pSteps ? pSteps->GetMeter() : 1;
			// Integer division turns the meter into a skill from 0 to 5: meter 1 gives 0 / 29 = 0,
			// meter 10 gives 45 / 29 = 1 and meter 30 gives 145 / 29 = 5. Higher meters are held
			// at 5.
			pPs->m_iCpuSkill = std::clamp( ( iMeter * 5 - 5 ) / 29, 0, 5 );
		}
		else
			pPs->m_PlayerController = PREFSMAN->m_iAutoPlay;
	}

	bool bReverse[NUM_PLAYERS];
	// Only a full reverse counts; a partial scroll value keeps the ordinary positions.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		bReverse[p] = GAMESTATE->m_pPlayerState[p]->m_PlayerOptions.m_fScrolls[PlayerOptions::Reverse] == 1;
	FOREACH_EnabledPlayer( pn )
	{
		const char *szReverse = bReverse[pn] ? "Reverse" : "";
		m_DifficultyIcon[pn].SetName( ssprintf( "DifficultyP%d%s", pn + 1, szReverse ) );
		ActorUtil::SetXYFromMetrics( &m_DifficultyIcon[pn], GetName() );
		m_DifficultyMeter[pn].SetName( ssprintf( "DifficultyMeterP%d%s", pn + 1, szReverse ) );
		ActorUtil::SetXYFromMetrics( &m_DifficultyMeter[pn], GetName() );
	}
	const int iNumReverse = int( bReverse[0] ) + int( bReverse[1] );
	// The name picks the metrics: "Lyrics" with no reversed player, "LyricsOneReverse" with one
	// and "LyricsReverse" with two, so the text can avoid the receptors.
	m_LyricDisplay.SetName( ssprintf( "Lyrics%s", iNumReverse == 2 ? "Reverse" : iNumReverse == 1 ? "OneReverse" : "" ) );
	ActorUtil::SetXYFromMetrics( &m_LyricDisplay, GetName() );

	m_SongFinished.Load( THEME->GetPath( EC_BGANIMATIONS, GetName(), "song finished" ) );
	if( pSong->HasLyrics() )
		LyricsLoader::LoadFromLRCFile( pSong->GetLyricsPath(), *pSong );

	// The version date is compared as a number; a song that needs a later date than this build
	// keeps its notes and music but gets no backgrounds.
	const int iBuildDate = atoi( GetVersionDate().c_str() );
	const bool bTooOld = pSong->m_iRequiredVersionDate > iBuildDate;
	// Unloaded in every case, so the previous song's background does not stay behind when the new
	// one is not loaded.
	m_SongBackground.Unload();
	// After Ctrl+0 the stage goes on without the song's backgrounds.
	if( !PREFSMAN->m_bShowBeginnerHelper && !AnySaltyReset() )
	{
		if( bTooOld )
			SCREENMAN->SystemMessage( ssprintf( "Vornex version too old! Please use version %i or newer.", pSong->m_iRequiredVersionDate ) );
		else
		{
			m_SongBackground.RunCommands( CStdString( RESET_COMMAND ) );
			m_SongBackground.LoadFromSong( pSong );
		}
		if( !GAMESTATE->m_bDemonstrationOrJukebox )
		{
			m_SongBackground.SetBrightness( THEME->GetMetricF( "ScreenGameplay", "InitialBackgroundBrightness" ) );
			m_SongBackground.FadeToActualBrightness();
		}
	}

	for( int i = 0; i < NUM_SLOTS; ++i )
		if( GAMESTATE->IsPlayerEnabled( (PlayerNumber) ( i % NUM_PLAYERS ) ) )
			PlaceSlot( i );

	// Failed players are passed over: their meters and displays are not told of the new song and
	// so show no gain from it.
	FOREACH_EnabledPlayer( pn )
	{
		if( ss.m_player[pn].bFailed )
			continue;
		if( m_pLifeMeter[pn] )
		{
			m_pLifeMeter[pn]->OnLoadSong();
			m_pLifeMeter[pn]->SetVisible( true );
			ActorUtil::SetXYAndOnCommand( m_pLifeMeter[pn], GetName(), this );
		}
		if( m_pPrimaryScoreDisplay[pn] )
		{
			m_pPrimaryScoreDisplay[pn]->OnLoadSong();
			m_pPrimaryScoreDisplay[pn]->SetVisible( true );
			ActorUtil::SetXYAndOnCommand( m_pPrimaryScoreDisplay[pn], GetName(), this );
		}
		if( m_pSecondaryScoreDisplay[pn] )
			m_pSecondaryScoreDisplay[pn]->OnLoadSong();
	}
	if( m_pCombinedLifeMeter )
		m_pCombinedLifeMeter->OnLoadSong();

	if( !AnySaltyReset() )
	{
		if( bTooOld )
			SCREENMAN->SystemMessage( ssprintf( "Vornex version too old! Please use version %i or newer.", pSong->m_iRequiredVersionDate ) );
		else
		{
			SetFOV( 0 );
			m_SongBackground2.RunCommands( CStdString( RESET_COMMAND ) );
			// Both layers are unloaded before loading, and their draw orders are set again because
			// a song's script may have changed them.
			m_SongBackground2.Unload();
			m_SongBackground2.LoadFromSong( pSong );
			m_SongBackground2.SetDrawOrder( -199 );
			m_SongForeground.RunCommands( CStdString( RESET_COMMAND ) );
			m_SongForeground.Unload();
			m_SongForeground.LoadFromSong( pSong );
			m_SongForeground.SetDrawOrder( 101 );
		}
	}

	ResetScreenState( false );

	m_fTimeSinceLastDancingComment = 0;
	// The loading time must not reach the actors as one long frame, so the next update passes 0 to
	// the children.
	m_bZeroDeltaOnNextUpdate = true;
	if( SCREENMAN )
		SCREENMAN->ZeroNextUpdate();

	// The old sound must be silent before LoadAutoplaySounds sets up the next one. The new pointer
	// is fetched again from m_AutoKeysounds and never deleted here.
	if( m_pSoundMusic )
		m_pSoundMusic->StopPlaying();
	const bool bAudible = m_AutoKeysounds.LoadAutoplaySounds( pSong );
	m_pSoundMusic = m_AutoKeysounds.GetSound();
	// A music that cannot play must not hang the stage: the song then
	// follows the screen's clock.
	m_bClockMusic = !bAudible;
	// The clock stands still until StartSongMusic sets it going.
	m_bClockRunning = false;
	if( m_bClockMusic && LOG )
		LOG->Warn( "The music \"%s\" cannot be played; the song follows the screen's clock", pSong->GetMusicPath().c_str() );
	// Before the first row, so that a note on row 0 still gets its tick.
	m_iAssistTickRow = -1;
}

// Adds the notes now held by the players to the stage's possible and achieved radar values. The
// sums accumulate, so it must run exactly once per song and before the next song replaces the
// notes. It also removes all active attacks and empties the attack lists on screen.
void ScreenGameplay::AddRadarStatistics()
{
	StageStats &ss = STATSMAN->m_CurStageStats;
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( pSong == nullptr )
		return;
	FOREACH_EnabledPlayer( pn )
	{
		RadarValues rvPossible, rvActual;
		const NoteData &nd = m_Player[pn].GetNoteData();
		NoteDataUtil::CalculateRadarValues( nd, pSong->m_fMusicLengthSeconds, rvPossible );
		ss.m_player[pn].radarPossible += rvPossible;
		NoteDataWithScoring::CalculateAchievedRadarValues( nd, pn, pSong->m_fMusicLengthSeconds, rvActual );
		ss.m_player[pn].radarActual += rvActual;
	}
	GAMESTATE->RemoveAllActiveAttacks();
	FOREACH_EnabledPlayer( pn )
		m_ActiveAttackList[pn].Refresh();
}

// Closes the books on a stage. In a course that ended early, the songs after the current one are
// set up one by one and their notes added, so the possible values cover the whole course. This
// replaces the players' notes, so the current song's radar values must already have been added. An
// endless course has no whole to complete.
void ScreenGameplay::FinishStageStatistics( bool bBackedOut )
{
	if( GAMESTATE->IsCourseMode() && GAMESTATE->m_PlayMode != PLAY_MODE_ENDLESS )
	{
		const int iCur = GAMESTATE->GetCourseSongIndex();
		if( LOG )
			LOG->Trace( "Stage finished at index %i/%i", iCur, (int) m_apSongsQueue.size() );
		for( int iSong = iCur + 1; iSong < (int) m_apSongsQueue.size(); ++iSong )
		{
			if( LOG )
				LOG->Trace( "Running stats for %i", iSong );
			SetUpSong( iSong );
			// The radar of the unplayed song is read against its own length.
			GAMESTATE->m_pCurSong.Set( m_apSongsQueue[iSong] );
			for( int i = 0; i < NUM_SLOTS; ++i )
				m_Player[i].ApplyAttacks();
			AddRadarStatistics();
		}
	}
	// The list gets a copy of the current statistics, which is why they must be complete by now. A
	// stage the player backed out of is not recorded.
	if( !bBackedOut )
	{
		STATSMAN->m_vPlayedStageStats.push_back( STATSMAN->m_CurStageStats );
		FOREACH_EnabledPlayer( p )
			for( const CStdString &s: DescribeStats( STATSMAN->m_CurStageStats.m_player[p] ) )
				Trace( ssprintf( "stats P%d %s", p + 1, s.c_str() ) );
	}
	GAMESTATE->RestoreSelectedOptions();
}

// One line per figure, in a fixed order, for the trace. The judgment loops start at TNS_HIT_MINE
// and HNS_NG, so the values before those are left out.
std::vector<CStdString> ScreenGameplay::DescribeStats( const PlayerStageStats &pss )
{
	std::vector<CStdString> v;
	for( int t = TNS_HIT_MINE; t < NUM_TAP_NOTE_SCORES; ++t )
		v.push_back( ssprintf( "%s %d", TapNoteScoreToString( (TapNoteScore) t ).c_str(), pss.iTapNoteScores[t] ) );
	for( int h = HNS_NG; h < NUM_HOLD_NOTE_SCORES; ++h )
		v.push_back( ssprintf( "Hold%s %d", HoldNoteScoreToString( (HoldNoteScore) h ).c_str(), pss.iHoldNoteScores[h] ) );
	v.push_back( ssprintf( "Score %d", pss.iScore ) );
	v.push_back( ssprintf( "DancePoints %d/%d", pss.iActualDancePoints, pss.iPossibleDancePoints ) );
	v.push_back( ssprintf( "MaxCombo %d", pss.GetMaxCombo().cnt ) );
	v.push_back( ssprintf( "SongsPassed %d", pss.iSongsPassed ) );
	v.push_back( ssprintf( "SongsPlayed %d", pss.iSongsPlayed ) );
	v.push_back( ssprintf( "Failed %d", pss.bFailed ) );
	v.push_back( ssprintf( "GaveUp %d", pss.bGaveUp ) );
	for( int r = 0; r < NUM_RADAR_CATEGORIES; ++r )
		v.push_back( ssprintf( "Radar%s %.4f/%.4f", RadarCategoryToString( (RadarCategory) r ).c_str(),
			pss.radarActual[(RadarCategory) r], pss.radarPossible[(RadarCategory) r] ) );
	CStdString sSteps;
	for( const Steps *pSteps: pss.vpPlayedSteps )
		sSteps += ssprintf( "%s%s,%d", sSteps.empty() ? "" : " ", DifficultyToString( pSteps->GetDifficulty() ).c_str(), pSteps->GetMeter() );
	v.push_back( "PlayedSteps " + sSteps );
	return v;
}

// ---- Music and the frame.

float ScreenGameplay::StartSongMusic( float fMinTimeToNotes, float fMinTimeToMusic )
{
	ASSERT_M( fMinTimeToNotes >= 0, "Assertion 'MinTimeToNotes >= 0' failed" );
	ASSERT_M( fMinTimeToMusic >= 0, "Assertion 'MinTimeToMusic >= 0' failed" );
	const Song *pSong = GAMESTATE->m_pCurSong;
	const float fFirstSecond = pSong->GetElapsedTimeFromBeat( pSong->m_fFirstBeat );
	// Takes the earlier of two starts. With the first beat at 1.5 seconds, 6 seconds wanted before
	// the notes and 2 before the music, it is min(-4.5, -2) = -4.5. With the first beat at 10
	// seconds it is min(4, -2) = -2, which gives the notes 12 seconds.
	float fStartSecond = fFirstSecond - fMinTimeToNotes;
	fStartSecond = std::min( fStartSecond, -fMinTimeToMusic );

	RageSoundParams p;
	p.m_fStartSecond = fStartSecond;
	p.SetPlaybackRate( GAMESTATE->m_SongOptions.m_fMusicRate );
	p.m_bAccurateSync = true;
	p.m_StopMode = StopMode::Continue;
	// Demonstrations play silently when it is not time for attract sounds; the music still runs,
	// because the notes follow its position.
	if( GAMESTATE->m_bDemonstrationOrJukebox && !GAMESTATE->IsTimeToPlayAttractSounds() )
		p.m_fVolume = 0;

	ASSERT_M( m_pSoundMusic == nullptr || !m_pSoundMusic->IsPlaying(), "Assertion '!m_pSoundMusic->IsPlaying()' failed" );
	if( m_bClockMusic )
	{
		m_fClockSeconds = fStartSecond;
		m_bClockRunning = true;
	}
	else if( m_pSoundMusic )
	{
		m_pSoundMusic->SetParams( p );
		m_pSoundMusic->SetPositionSeconds( fStartSecond );
		m_pSoundMusic->StartPlaying();
		// A song that loads while the game is paused starts and is paused at once, so that
		// resuming finds it at its start.
		if( m_bPaused )
			m_pSoundMusic->Pause( true );
	}

	// A marker far below any real start. UpdateSongPositionFromMusic leaves it untouched when the
	// sound is not playing, so a value still under -4000 means no position arrived.
	GAMESTATE->m_fMusicSeconds = -5000;
	UpdateSongPositionFromMusic( 0 );
	if( GAMESTATE->m_fMusicSeconds <= -4000 )
	{
		// The sound took no position: follow the clock from here.
		if( LOG )
			LOG->Warn( "The music \"%s\" gives no position; the song follows the screen's clock", pSong->GetMusicPath().c_str() );
		m_bClockMusic = true;
		m_bClockRunning = true;
		m_fClockSeconds = fStartSecond;
		UpdateSongPositionFromMusic( 0 );
	}
	// The music seconds from the start to the first beat.
	return fFirstSecond - fStartSecond;
}

void ScreenGameplay::UpdateSongPositionFromMusic( float fDeltaTime )
{
	// Reads the music's position, or advances the screen's own clock when there is no usable
	// music, and passes it to the game state. When neither is running the position is left as it
	// was, which StartSongMusic relies on to notice a silent failure.
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( pSong == nullptr )
		return;
	if( m_bClockMusic )
	{
		if( !m_bClockRunning )
			return;
		// At a rate of 1.5, a frame of 0.02 seconds moves the song by 0.03. During a pause the
		// clock holds its value but is still reported.
		if( !m_bPaused )
			m_fClockSeconds += fDeltaTime * GAMESTATE->m_SongOptions.m_fMusicRate;
		GAMESTATE->UpdateSongPosition( m_fClockSeconds, pSong->m_Timing );
		return;
	}
	if( m_pSoundMusic == nullptr || !m_pSoundMusic->IsPlaying() )
		return;
	RageTimer tm;
	const float fSeconds = m_pSoundMusic->GetPositionSeconds( nullptr, &tm );
	// Kept for Trace, so that a logged event pairs this frame with the song second read at the
	// same moment.
	m_iHeardFrameAtUpdate = SOUNDMAN ? (long long) SOUNDMAN->GetPosition( m_pSoundMusic ) : -1;
	// The adjustment evens out the frame timing. It is added to position and time stamp alike, so
	// the two still describe one moment; the unadjusted pair is passed along as well.
	const float fAdjust = SOUND ? GameSoundManager::GetFrameTimingAdjustment( fDeltaTime ) : 0;
	GAMESTATE->UpdateSongPosition( fSeconds + fAdjust, pSong->m_Timing, tm + fAdjust, fSeconds, tm );
}

// All comments share one timer, so a comment of any kind delays the next of every other kind. A
// call is dropped, not queued, when it comes too early, outside play or before the first beat. The
// shared meter's taunt goes with the comment.
void ScreenGameplay::PlayAnnouncerComment( const CStdString &sFolder, float fMinSecondsSinceLast )
{
	if( GAMESTATE->m_bDemonstrationOrJukebox || m_PlayState != PLAYSTATE_PLAYING || GAMESTATE->m_pCurSong == nullptr )
		return;
	if( GAMESTATE->m_fSongBeat < GAMESTATE->m_pCurSong.Get()->m_fFirstBeat )
		return;
	if( m_fTimeSinceLastDancingComment < fMinSecondsSinceLast )
		return;
	m_fTimeSinceLastDancingComment = 0;
	if( SOUND )
		SOUND->PlayOnceFromAnnouncer( sFolder );
	if( m_pCombinedLifeMeter )
		m_pCombinedLifeMeter->OnTaunt();
}

void ScreenGameplay::Update( float fDeltaTime )
{
	if( GAMESTATE->m_pCurSong == nullptr || m_bRefused )
	{
		Screen::Update( fDeltaTime );
		return;
	}

	// The music starts with the first frame and not in Init, after all loading is done. The flag
	// set here tells the destructor that the stage was really shown.
	if( IsFirstUpdate() )
	{
		m_bWasUpdated = true;
		LoadLights();
		UpdateLights();
		if( SOUND )
			SOUND->PlayOnceFromAnnouncer( "gameplay intro" );
		const OnlineHooks &online = ONLINEHOOKS();
		if( GAMESTATE->m_bDemonstrationOrJukebox )
			StartSongMusic( 0, 0 );
		else if( online.Connected() )
		{
			// The server says when everyone starts: the music waits for it,
			// then starts a fixed lead-in before the song.
			StartSongMusic( 0, 0 );
			StopMusic();
			if( online.StartRequest )
				online.StartRequest( 1 );
			RageSoundParams p;
			p.m_fStartSecond = g_fNetworkStartOffset;
			p.m_bAccurateSync = true;
			p.m_StopMode = StopMode::Continue;
			if( m_bClockMusic )
			{
				m_fClockSeconds = g_fNetworkStartOffset;
				m_bClockRunning = true;
			}
			else if( m_pSoundMusic )
			{
				m_pSoundMusic->SetParams( p );
				m_pSoundMusic->SetPositionSeconds( g_fNetworkStartOffset );
				m_pSoundMusic->StartPlaying();
			}
			UpdateSongPositionFromMusic( 0 );
		}
		else
		{
			const float fIn = m_In.GetLengthSeconds();
			// The notes wait for the in, "ready" and "go" transitions plus 2 seconds, and the
			// music for the in transition. With lengths of 1, 1.5 and 1 seconds, that is at least
			// 5.5 seconds to the notes and 1 to the music.
			StartSongMusic( fIn + m_Ready.GetLengthSeconds() + m_Go.GetLengthSeconds() + 2, fIn );
		}
		if( LIGHTSMAN )
			LIGHTSMAN->SetLightsMode( GAMESTATE->m_bDemonstrationOrJukebox ? LIGHTSMODE_DEMONSTRATION : LIGHTSMODE_GAMEPLAY );
	}

	// The position is read before the children update, so that they work with this frame's beat.
	UpdateSongPositionFromMusic( fDeltaTime );

	// The lights chart is played below, only while the stage runs.
	if( m_bZeroDeltaOnNextUpdate )
	{
		UpdateWithoutLights( 0 );
		m_bZeroDeltaOnNextUpdate = false;
	}
	else
		UpdateWithoutLights( PREFSMAN->m_bRateModsAffectFGChanges ? fDeltaTime * GAMESTATE->m_SongOptions.m_fMusicRate : fDeltaTime );

	// The update above may have handled messages that changed the song, put another screen on top
	// or paused the game. The rest of the frame belongs only to a running stage.
	if( GAMESTATE->m_pCurSong == nullptr || ( SCREENMAN && SCREENMAN->GetTopScreen() != this ) || m_bPaused )
		return;

	StageStats &ss = STATSMAN->m_CurStageStats;
	if( GAMESTATE->m_MasterPlayerNumber != PLAYER_INVALID && m_MaxCombo.GetVisible() )
		m_MaxCombo.SetText( ssprintf( "%d", ss.m_player[GAMESTATE->m_MasterPlayerNumber].GetMaxCombo().cnt ) );

	m_AutoKeysounds.Update( fDeltaTime );

	FOREACH_EnabledPlayer( pn )
	{
		LifeMeter *pLM = m_pLifeMeter[pn];
		CombinedLifeMeter *pCLM = m_pCombinedLifeMeter;
		// Only one of the two kinds of meter exists in a given mode, so the pairs are joined with
		// "or". This must come before HandleFailing, which reads the health state to see who is
		// dead.
		GAMESTATE->m_pPlayerState[pn]->m_HealthState = LifeMeter::HealthStateFrom(
			( pLM && pLM->IsFailing() ) || ( pCLM && pCLM->IsFailing( pn ) ),
			( pLM && pLM->IsHot() ) || ( pCLM && pCLM->IsHot( pn ) ),
			( pLM && pLM->IsInDanger() ) || ( pCLM && pCLM->IsInDanger( pn ) ) );
	}

	if( m_PlayState == PLAYSTATE_PLAYING )
	{
		HandleFailing( fDeltaTime );

		const Song *pSong = GAMESTATE->m_pCurSong;
		const PlayerNumber pnMaster = GAMESTATE->m_MasterPlayerNumber;
		const float fMaxStep = pnMaster != PLAYER_INVALID ? m_Player[pnMaster].GetMaxStepDistanceSeconds() : 0;
		// The song ends only when the last note can no longer be hit: with the last beat at 95
		// seconds and a step distance of 0.18, after 95.18. The other tests keep the ending from
		// starting twice, also while a course fades to its next song.
		if( GAMESTATE->m_fMusicSeconds > pSong->GetElapsedTimeFromBeat( pSong->m_fLastBeat ) + fMaxStep &&
			!m_SongFinished.IsTransitioning() && !m_NextSong.IsTransitioning() && !m_bSongEnding )
			StartTransition( m_SongFinished, "song finished", SM_NotesEnded );

		m_fTimeSinceLastDancingComment += fDeltaTime;
		const float fGap = THEME->GetMetricF( "ScreenGameplay", "SecondsBetweenComments" );
		switch( GAMESTATE->m_PlayMode )
		{
		case PLAY_MODE_REGULAR:
		case PLAY_MODE_BATTLE:
		case PLAY_MODE_RAVE:
			// One hot player is enough for the hot comment, and it goes before the danger one,
			// which needs all players in trouble.
			if( GAMESTATE->OneIsHot() )
				PlayAnnouncerComment( "gameplay comment hot", fGap );
			else if( GAMESTATE->AllAreInDangerOrWorse() )
				PlayAnnouncerComment( "gameplay comment danger", fGap );
			else
				PlayAnnouncerComment( "gameplay comment good", fGap );
			break;
		default:
			PlayAnnouncerComment( "gameplay comment oni", fGap );
			break;
		}
	}

	// A timer at zero means no give-up button is being held.
	const bool bGiveUpTimeUp = !m_GiveUpTimer.IsZero() && m_GiveUpTimer.Ago() > g_fGiveUpTime;
	const bool b30Misses = FAIL_AFTER_30_MISSES && m_PlayState == PLAYSTATE_PLAYING && GAMESTATE->AllHumansHaveMissCombo30();
	if( ( bGiveUpTimeUp || b30Misses ) && m_PlayState != PLAYSTATE_LEAVING )
	{
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			// Giving up marks the players without failing them; the thirty misses do both.
			ss.m_player[p].bGaveUp = true;
			ss.m_player[p].bFailed |= b30Misses;
		}
		m_GiveUpTimer.SetZero();
		// Three exits: back without a recorded stage, straight to leaving, or the normal end of
		// the song. Only the last goes through the checks of SM_NotesEnded.
		if( GIVING_UP_GOES_TO_PREV_SCREEN )
			BackOutOfGameplay();
		else if( GIVING_UP_GOES_TO_NEXT_SCREEN )
			HandleScreenMessage( SM_LeaveGameplay );
		else
			PostScreenMessage( SM_NotesEnded, 0 );
		return;
	}

	// Beats per second to beats per minute: 2.5 shows as 150.
	m_BPMDisplay.ShowSingleBpm( GAMESTATE->m_fCurBPS * 60 );
	UpdateAheadBehind();
	PlayAssistTicks();
	UpdateLights();
	if( PREFSMAN->m_bHBTConnected && PADLAMPS().GetMode && PADLAMPS().GetMode() == 1 )
		UpdatePadLamps( fDeltaTime );
	SendNoteCrossingMessages();

	const OnlineHooks &online = ONLINEHOOKS();
	if( online.Connected() )
	{
		FOREACH_EnabledPlayer( pn )
			if( m_pLifeMeter[pn] && online.SetPlayerLife )
				online.SetPlayerLife( pn, (int) ( m_pLifeMeter[pn]->GetLife() * 10000 ) );
		if( m_bShowScoreboard && online.ChangedScoreboard )
			for( int c = 0; c < 3; ++c )
				if( online.ChangedScoreboard( c ) )
					m_Scoreboard[c].SetText( online.GetScoreboard ? online.GetScoreboard( c ) : CStdString() );
	}
}

// Marks players who ran out of life and ends the stage when everyone who can fail at once is dead.
// It runs only while playing, after Update has refreshed the health states, and it also keeps the
// stage's time counters.
void ScreenGameplay::HandleFailing( float fDeltaTime )
{
	StageStats &ss = STATSMAN->m_CurStageStats;
	const bool bBattery = GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_BATTERY;
	FOREACH_EnabledPlayer( pn )
	{
		// A player already marked is skipped, so the failure message is sent only once.
		if( GAMESTATE->GetPlayerFailType( pn ) == SongOptions::FAIL_OFF || ss.m_player[pn].bFailed )
			continue;
		LifeMeter *pLM = m_pLifeMeter[pn];
		CombinedLifeMeter *pCLM = m_pCombinedLifeMeter;
		if( pLM == nullptr && pCLM == nullptr )
			continue;
		if( ( pLM && !pLM->IsFailing() ) || ( pCLM && !pCLM->IsFailing( pn ) ) )
			continue;
		// With recovery allowed, a failing player is not marked while the partner lives and can
		// still be brought back. Battery life does not offer this.
		if( !bBattery && PREFSMAN->m_bTwoPlayerRecovery && !GAMESTATE->AllAreDead() )
			continue;
		if( LOG )
			LOG->Trace( "Player %d failed", pn + 1 );
		MESSAGEMAN->Broadcast( ssprintf( "FailP%d", pn + 1 ) );
		Trace( ssprintf( "FailP%d", pn + 1 ) );
		ss.m_player[pn].bFailed = true;

		// The partner plays on, so only this player's field is emptied and covered. When nobody is
		// left, the stage's own failing takes over instead.
		if( bBattery && GAMESTATE->GetPlayerFailType( pn ) == SongOptions::FAIL_IMMEDIATE && !GAMESTATE->AllAreDead() )
		{
			if( SOUND )
				SOUND->PlayOnce( THEME->GetPath( EC_SOUNDS, GetName(), "oni die" ) );
			m_sprOniGameOver[pn].PlayCommand( "Die" );
			m_Player[pn].RemoveAllTracks();
			m_Player[pn].ShowFailed();
		}
	}

	// Looks at the health state and not at bFailed. One enabled player whose fail type is not
	// immediate keeps the stage going for both.
	bool bAllImmediateDead = true;
	FOREACH_EnabledPlayer( pn )
		if( GAMESTATE->GetPlayerFailType( pn ) != SongOptions::FAIL_IMMEDIATE || GAMESTATE->m_pPlayerState[pn]->m_HealthState != HEALTH_DEAD )
			bAllImmediateDead = false;
	if( bAllImmediateDead )
		PostScreenMessage( SM_BeginFailed, 0 );

	// Alive time runs with the music: at a rate of 1.5, two real seconds add 3. The gameplay and
	// step totals below count real seconds, the latter only between the first and the last beat.
	const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
	FOREACH_EnabledPlayer( pn )
		if( !ss.m_player[pn].bFailed )
			ss.m_player[pn].fAliveSeconds += fDeltaTime * fRate;
	ss.fGameplaySeconds += fDeltaTime;
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( GAMESTATE->m_fSongBeat >= pSong->m_fFirstBeat && GAMESTATE->m_fSongBeat < pSong->m_fLastBeat )
		ss.fStepsSeconds += fDeltaTime;
}

void ScreenGameplay::UpdateAheadBehind()
{
	if( !m_bCompareScores )
		return;
	const StageStats &ss = STATSMAN->m_CurStageStats;
	// Cutting to four decimals makes the comparison match percentages with two: 0.98768 and
	// 0.98761 both become 0.9876 and count as a tie.
	const float f1 = std::floor( ss.m_player[0].GetPercentDancePoints() * 10000 ) / 10000;
	const float f2 = std::floor( ss.m_player[1].GetPercentDancePoints() * 10000 ) / 10000;
	// 3 stands for a tie, in which both displays play "Ahead". The command is sent only when the
	// outcome changes, so its animation is not restarted every frame.
	const int iWinner = f1 > f2 ? PLAYER_1 : f1 < f2 ? PLAYER_2 : 3;
	if( iWinner == m_iLastWinner )
		return;
	m_iLastWinner = iWinner;
	FOREACH_EnabledPlayer( pn )
		if( m_pPrimaryScoreDisplay[pn] )
			m_pPrimaryScoreDisplay[pn]->PlayCommand( iWinner == 3 || iWinner == pn ? "Ahead" : "Behind" );
}

void ScreenGameplay::PlayAssistTicks()
{
	if( !GAMESTATE->m_SongOptions.m_bAssistTick || GAMESTATE->m_MasterPlayerNumber == PLAYER_INVALID )
		return;
	const float fTickEarly = THEME->GetMetricF( "ScreenGameplay", "TickEarlySeconds" );
	const float fLatency = SOUND ? SOUND->GetPlayLatency() : 0;
	const Song *pSong = GAMESTATE->m_pCurSong;
	// Looks a little beyond the present, by the early setting, the sound latency and a quarter of
	// a second, so that a tick can be scheduled before it is due.
	const float fSeconds = GAMESTATE->m_fMusicSeconds + fTickEarly + fLatency + 0.25f;
	const int iRow = std::max( 0, BeatToNoteRow( pSong->GetBeatFromElapsedTime( fSeconds ) ) );
	// The song jumped back, by a script or a new start, so the scan begins again.
	if( iRow < m_iAssistTickRow )
		m_iAssistTickRow = -1;
	const NoteData &nd = m_Player[GAMESTATE->m_MasterPlayerNumber].GetNoteData();
	int iTickRow = -1;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		NoteData::const_iterator begin, end;
		// Starts after the row last scanned and includes the current one, so no row is looked at
		// twice. If several rows fall into one frame, only the latest gets a tick.
		nd.GetTapNoteRange( t, m_iAssistTickRow + 1, iRow + 1, begin, end );
		for( NoteData::const_iterator it = begin; it != end; ++it )
			if( it->second.type == TapNote::tap || it->second.type == TapNote::hold_head )
				iTickRow = std::max( iTickRow, it->first );
	}
	m_iAssistTickRow = iRow;
	if( iTickRow < 0 )
		return;
	const float fTickSecond = pSong->GetElapsedTimeFromBeat( NoteRowToBeat( iTickRow ) );
	// Music seconds become real seconds here: a note 0.3 seconds ahead in the music is 0.2 seconds
	// away at a rate of 1.5. The tick then starts that long after the last beat update, less the
	// early setting.
	const float fSecondsUntil = ( fTickSecond - GAMESTATE->m_fMusicSeconds ) / GAMESTATE->m_SongOptions.m_fMusicRate;
	RageSoundParams p;
	p.m_StartTime = GAMESTATE->m_LastBeatUpdate + ( fSecondsUntil - fTickEarly );
	m_soundAssistTick.Play( &p );
}

// ---- The stage flow.

namespace
{
ScreenGameplay::TraceFn g_TraceFn;
}

// The function receives the same events as the trace file, with or without one. An empty function
// ends the calls.
void ScreenGameplay::SetTraceFn( TraceFn fn ) { g_TraceFn = std::move( fn ); }

// "--GameplayTrace=FILE": one line per stage event, with the music second
// and the frame of the music the sound driver says is being heard.
void ScreenGameplay::Trace( const CStdString &sEvent )
{
	// The file and the check are static: the command line is read once, at the first event, and
	// later stages append to the same open file.
	static std::unique_ptr<std::ofstream> s_pFile;
	static bool s_bChecked = false;
	if( !s_bChecked )
	{
		s_bChecked = true;
		CStdString sPath;
		if( GetCommandArgument( "GameplayTrace", &sPath ) && !sPath.empty() )
		{
			s_pFile.reset( new std::ofstream( sPath.c_str(), std::ios::out | std::ios::trunc ) );
			if( !*s_pFile )
			{
				if( LOG )
					LOG->Warn( "The gameplay trace \"%s\" cannot be written", sPath.c_str() );
				s_pFile.reset();
			}
		}
	}
	if( !s_pFile && !g_TraceFn )
		return;
	// The frame heard when the song position was last read from the music,
	// so the two go together however long the frame has run since.
	const long long iHeard = SOUNDMAN && m_pSoundMusic && !m_bClockMusic && m_pSoundMusic->IsPlaying() ? m_iHeardFrameAtUpdate : -1;
	if( g_TraceFn )
		g_TraceFn( GAMESTATE->m_fMusicSeconds, iHeard, sEvent );
	if( !s_pFile )
		return;
	*s_pFile << ssprintf( "%.4f %lld %s\n", GAMESTATE->m_fMusicSeconds, iHeard, sEvent.c_str() );
	// Each line is written out at once, so the trace is complete up to the last event even if the
	// program stops abruptly.
	s_pFile->flush();
}

void ScreenGameplay::SetPlayState( PlayState ps )
{
	// Indexed by the state, so the names must keep the order of the enum. Preparing is always
	// traced, since the member may already hold it when the stage begins.
	static const char *const szStates[] = { "preparing", "playing", "leaving" };
	if( m_PlayState != ps || ps == PLAYSTATE_PREPARING )
		Trace( ssprintf( "state %s", szStates[ps] ) );
	m_PlayState = ps;
}

void ScreenGameplay::StartTransition( Transition &t, const CStdString &sName, ScreenMessage smDone )
{
	// Only a transition that has not yet begun is traced, so a repeated request leaves no second
	// line.
	if( t.IsWaiting() )
		Trace( "transition " + sName );
	t.StartTransitioning( smDone );
}

// Undoes what scripts may have changed in the window and the shaders. A stage can pass through
// here more than once, at the notes' end and again on leaving, so the moved flag and the shader
// pointers are cleared after use.
void ScreenGameplay::ResetDisplayOverrides()
{
	if( GAMESTATE->m_bWindowMoved && DISPLAY )
	{
		DISPLAY->CenterWindow( 0, 0 );
		GAMESTATE->m_bWindowMoved = false;
	}
	if( DISPLAY )
		DISPLAY->ClearShaderVesk();
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		PlayerState *pPs = GAMESTATE->m_pPlayerState[i];
		for( void **pp: { &pPs->m_pHoldShader, &pPs->m_pArrowShader, &pPs->m_pReceptorShader } )
		{
			if( *pp && DISPLAY )
				DISPLAY->ShaderRelease( (RageShaderProgram *) *pp );
			*pp = nullptr;
		}
	}
	GAMESTATE->m_iForceSmoothLines = -1;
	GAMESTATE->m_bRecompileShadersOnResize = true;
}

// The actors that tween in at the start and out at the end. The list is built anew on each call
// and nulls are removed, since meters and displays depend on the mode. Life meters go in before
// the enabled test because a theme can show one for the empty side.
std::vector<Actor *> ScreenGameplay::GetTweenedElements()
{
	std::vector<Actor *> v = { m_pLifeFrame.get(), &m_sprCourseSongNumber, m_pStageFrame.get(), &m_textSongOptions,
		&m_sprScoreFrame, &m_BPMDisplay, &m_MaxCombo, m_pCombinedLifeMeter };
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		v.push_back( m_pLifeMeter[p] );
		if( !GAMESTATE->IsPlayerEnabled( (PlayerNumber) p ) )
			continue;
		for( Actor *a: { (Actor *) &m_textSongNumber[p], (Actor *) &m_textStepsDescription[p], (Actor *) m_pPrimaryScoreDisplay[p],
			(Actor *) m_pSecondaryScoreDisplay[p], (Actor *) &m_textPlayerOptions[p], (Actor *) &m_ActiveAttackList[p],
			(Actor *) &m_DifficultyIcon[p], (Actor *) &m_DifficultyMeter[p], (Actor *) &m_Player[p] } )
			v.push_back( a );
	}
	if( m_bShowScoreboard )
		for( BitmapText &t: m_Scoreboard )
			v.push_back( &t );
	v.erase( std::remove( v.begin(), v.end(), nullptr ), v.end() );
	return v;
}

void ScreenGameplay::TweenInElements()
{
	for( Actor *p: GetTweenedElements() )
		ActorUtil::RunOnCommand( *p, GetName(), this );
}

// Also stops the music, so callers need it only after everything that depends on the song position
// is done.
void ScreenGameplay::TweenOutElements()
{
	TweenOffScreen();
	StopMusic();
	for( Actor *p: GetTweenedElements() )
		ActorUtil::OffCommand( *p, GetName() );
	m_textDebug.StopTweening();
	m_textDebug.BeginTweening( 1 / 8.f );
	m_textDebug.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
}

static PlayerNumber StageWinner()
{
	// Compares the exact shares of dance points, not the cut ones of UpdateAheadBehind. Equal
	// shares give PLAYER_INVALID, which the caller shows as a draw.
	const StageStats &ss = STATSMAN->m_CurStageStats;
	const float f1 = ss.m_player[0].GetPercentDancePoints(), f2 = ss.m_player[1].GetPercentDancePoints();
	return f1 > f2 ? PLAYER_1 : f2 > f1 ? PLAYER_2 : PLAYER_INVALID;
}

// Carries the stage from phase to phase. A branch that returns keeps its message from the base
// class; one that falls out of the chain passes it on, as SM_ToNextScreen must for the screen to
// change.
void ScreenGameplay::HandleScreenMessage( ScreenMessage sm )
{
	StageStats &ss = STATSMAN->m_CurStageStats;
	if( sm != SM_None )
	{
		const CStdString sName = ScreenMessageHelpers::ScreenMessageToString( sm );
		Trace( ssprintf( "message %d", sm ) + ( sName.empty() ? "" : " " + sName ) );
	}
	if( m_bRefused )
	{
		// Nothing was played: Back and Next leave without statistics.
		Screen::HandleScreenMessage( sm );
		return;
	}

	if( sm == SM_InTransitionDone )
	{
		if( SOUND )
			SOUND->PlayOnceFromAnnouncer( "gameplay ready" );
		StartTransition( m_Ready, "ready", SM_PlayGo );
	}
	else if( sm == SM_ToNextScreen )
	{
		// The last song's radar comes first, because FinishStageStatistics may replace the notes
		// with those of unplayed songs.
		AddRadarStatistics();
		FinishStageStatistics( false );
	}
	else if( sm == SM_FocusLost )
	{
		if( SOUND )
			SOUND->HandleSongTimer( true );
	}
	else if( sm == SM_StopMusic )
		StopMusic();
	else if( sm == SM_Pause )
	{
		if( GAMESTATE->m_bDemonstrationOrJukebox )
			return;
		// Controller 3 means that anyone may end this pause.
		if( !m_bPaused )
			PauseGame( true, 3 );
	}
	else if( sm == SM_PlayToasty )
	{
		if( PREFSMAN->m_bEasterEggs && !m_Toasty.IsTransitioning() && !m_Toasty.IsFinished() )
			StartTransition( m_Toasty, "toasty", SM_None );
	}
	else if( sm >= SM_100Combo && sm <= SM_1000Combo )
		PlayAnnouncerComment( ssprintf( "gameplay %d combo", ( sm - SM_100Combo + 1 ) * 100 ), 2 );
	else if( sm == SM_ComboStopped )
		PlayAnnouncerComment( "gameplay combo stopped", 2 );
	else if( sm == SM_ComboContinuing )
		PlayAnnouncerComment( "gameplay combo overflow", 2 );
	else if( sm >= SM_BattleTrickLevel1 && sm <= SM_BattleTrickLevel3 )
	{
		const int iLevel = sm - SM_BattleTrickLevel1 + 1;
		PlayAnnouncerComment( ssprintf( "gameplay battle trick level%d", iLevel ), 3 );
		m_soundBattleTrickLevel[iLevel - 1].Play();
	}
	else if( sm >= SM_BattleDamageLevel1 && sm <= SM_BattleDamageLevel3 )
		PlayAnnouncerComment( ssprintf( "gameplay battle damage level%d", sm - SM_BattleDamageLevel1 + 1 ), 3 );
	else if( sm == SM_PlayGo )
	{
		if( SOUND )
			SOUND->PlayOnceFromAnnouncer( GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2() ? "gameplay here we go extra" :
				GAMESTATE->IsFinalStage() ? "gameplay here we go final" : "gameplay here we go normal" );
		StartTransition( m_Go, "go", SM_None );
		// From here on the stage counts as playing: failing, comments and the check for the song's
		// end all wait for this state.
		GAMESTATE->m_bPastHereWeGo = true;
		GAMESTATE->m_iScreenID = SCREEN_ID_PLAYING;
		GAMESTATE->m_iInputMode = 0;
		SetPlayState( PLAYSTATE_PLAYING );
	}
	else if( sm == SM_NotesEnded )
	{
		// A song is counted once: a second end (a script's "FinishSong"
		// while the course fades) waits for the next song.
		if( m_bSongEnding || m_PlayState == PLAYSTATE_LEAVING )
			return;
		m_bSongEnding = true;
		CancelGiveUp( false );
		ResetDisplayOverrides();
		GAMESTATE->m_iScreenID = 0;

		// A side nobody plays counts as failed, so it cannot appear as having passed.
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( !GAMESTATE->IsPlayerEnabled( (PlayerNumber) p ) )
				ss.m_player[p].bFailed = true;
		FOREACH_EnabledPlayer( pn )
		{
			PlayerStageStats &pss = ss.m_player[pn];
			// A pass mark above 0 sets the least life to finish with, even for a player who never
			// ran out and whatever the fail type. A player without a single life meter is not
			// tested.
			const float fPassmark = GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions.m_fPassmark;
			if( fPassmark > 0 && m_pLifeMeter[pn] && m_pLifeMeter[pn]->GetLife() < fPassmark )
			{
				if( LOG )
					LOG->Trace( "Player %i failed: life %f is under %f", pn + 1, m_pLifeMeter[pn]->GetLife(), fPassmark );
				pss.bFailed = true;
			}
			if( GAMESTATE->GetPlayerFailType( pn ) != SongOptions::FAIL_OFF &&
				( ( m_pLifeMeter[pn] && m_pLifeMeter[pn]->IsFailing() ) || ( m_pCombinedLifeMeter && m_pCombinedLifeMeter->IsFailing( pn ) ) ) )
				pss.bFailed = true;
			// Passed songs are counted per player; a failed one has the life record set to 0 at
			// the current gameplay time.
			if( !pss.bFailed )
				++pss.iSongsPassed;
			else
				pss.SetLifeRecordAt( 0, ss.fGameplaySeconds, TNS_NONE );
		}

		bool bAllReallyFailed = true;
		FOREACH_EnabledPlayer( pn )
			if( !ss.m_player[pn].bFailed )
				bAllReallyFailed = false;
		const bool bStopCourseEarly = THEME->GetMetricB( GetName(), "StopCourseEarly" );
		const bool bIsLastSong = IsLastCourseSong();
		if( LOG )
			LOG->Trace( "bAllReallyFailed = %d, bStopCourseEarly = %d, bIsLastSong = %d", bAllReallyFailed, bStopCourseEarly, bIsLastSong );
		// A course goes on only if someone is still in, the theme does not stop it early and songs
		// remain. The next load is posted for the moment the fade ends.
		if( !bAllReallyFailed && !bStopCourseEarly && !bIsLastSong )
		{
			const float fFade = MUSIC_FADE_OUT_SECONDS;
			if( m_pSoundMusic && !m_bClockMusic )
			{
				RageSoundParams p = m_pSoundMusic->GetParams();
				p.m_fFadeSeconds = fFade;
				p.m_fLengthSeconds = GAMESTATE->m_fMusicSeconds + fFade;
				m_pSoundMusic->SetParams( p );
			}
			PostScreenMessage( SM_StartLoadingNextSong, fFade );
			return;
		}
		// Called directly and not posted, so the stage begins to leave within the same message.
		HandleScreenMessage( SM_LeaveGameplay );
		return;
	}
	else if( sm == SM_LeaveGameplay )
	{
		ResetDisplayOverrides();
		GAMESTATE->m_iScreenID = 0;
		// The giving-up path can come here without SM_NotesEnded, which is why the overrides are
		// reset again above, and a second arrival must not start another ending.
		if( m_PlayState == PLAYSTATE_LEAVING )
			return;
		SetPlayState( PLAYSTATE_LEAVING );
		CancelGiveUp( false );
		GAMESTATE->RemoveAllActiveAttacks();
		FOREACH_EnabledPlayer( pn )
			m_ActiveAttackList[pn].Refresh();
		if( LIGHTSMAN )
			LIGHTSMAN->SetLightsMode( LIGHTSMODE_ALLCLEARED );

		bool bAllFailed = true;
		FOREACH_EnabledPlayer( pn )
			if( !ss.m_player[pn].bFailed )
				bAllFailed = false;
		// The state is already leaving at this point. SM_BeginFailed is still accepted, because it
		// guards itself by its own transition and not by the state.
		if( bAllFailed )
		{
			PostScreenMessage( SM_BeginFailed, 0 );
			return;
		}
		TweenOutElements();
		if( GAMESTATE->HasEarnedExtraStage() )
		{
			StartTransition( m_Extra, "extra", SM_ToNextScreen );
			if( SOUND )
				SOUND->PlayOnceFromAnnouncer( "gameplay extra" );
		}
		else
		{
			if( IsBattleOrRave() )
			{
				const PlayerNumber pnWinner = StageWinner();
				StartTransition( pnWinner == PLAYER_INVALID ? m_Draw : m_Win[pnWinner], pnWinner == PLAYER_INVALID ? CStdString( "draw" ) : ssprintf( "win p%d", pnWinner + 1 ), SM_ToNextScreen );
			}
			else
				StartTransition( m_Cleared, "cleared", SM_ToNextScreen );
			if( SOUND )
				SOUND->PlayOnceFromAnnouncer( "gameplay cleared" );
		}
		return;
	}
	else if( sm == SM_BeginFailed )
	{
		// Several frames may post this message before it is handled; only the first one starts the
		// failure.
		if( m_Failed.IsTransitioning() || m_Failed.IsFinished() )
			return;
		SetPlayState( PLAYSTATE_LEAVING );
		CancelGiveUp( false );
		StopMusic();
		TweenOutElements();
		StartTransition( m_Failed, "failed", SM_ToNextScreen );
		if( GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2() )
		{
			// Extra stages show the longest survival among the players.
			float fMax = 0;
			FOREACH_EnabledPlayer( pn )
				fMax = std::max( fMax, ss.m_player[pn].fAliveSeconds );
			m_textSurviveTime.SetText( "TIME: " + SecondsToMMSSMsMs( fMax ) );
			ActorUtil::SetXYAndOnCommand( &m_textSurviveTime, GetName(), this );
		}
		if( SOUND )
		{
			// In a course the halves are split by integer division: with five songs, failing at
			// index 0 or 1 is an early failure, and from index 2 on it is past halfway.
			if( GAMESTATE->IsCourseMode() )
				SOUND->PlayOnceFromAnnouncer( GAMESTATE->GetCourseSongIndex() < (int) m_apSongsQueue.size() / 2 ?
					"gameplay oni failed" : "gameplay oni failed halfway" );
			else
				SOUND->PlayOnceFromAnnouncer( "gameplay failed" );
		}
		return;
	}
	else if( sm == SM_StartLoadingNextSong )
	{
		// The song just played counts before the next one replaces its
		// notes; the last song's is added when the stage is left.
		AddRadarStatistics();
		StopMusic();
		FOREACH_EnabledPlayer( pn )
		{
			// Failed players' meters and displays are not told of the song's end, just as
			// LoadNextSong does not tell them of the next one.
			if( ss.m_player[pn].bFailed )
				continue;
			if( m_pLifeMeter[pn] )
				m_pLifeMeter[pn]->OnSongEnded();
			for( ScoreDisplay *pSD: { m_pPrimaryScoreDisplay[pn], m_pSecondaryScoreDisplay[pn] } )
				if( pSD )
					pSD->OnSongEnded();
		}
		if( m_pCombinedLifeMeter )
			m_pCombinedLifeMeter->OnSongEnded();

		// Wraps around, so a repeating course goes from its last song to its first.
		const int iNext = ( GAMESTATE->GetCourseSongIndex() + 1 ) % (int) m_apSongsQueue.size();
		if( LUA )
		{
			lua_State *L = LUA->Get();
			// The entry exists only during the broadcast: scripts that react to the message can
			// read the coming song's folder, and nothing stale stays behind.
			GAMESTATE->m_mapEnv["NextSong"] = m_apSongsQueue[iNext]->GetSongDir();
			MESSAGEMAN->Broadcast( "NextCourseSong" );
			GAMESTATE->m_mapEnv.erase( "NextSong" );
			Trace( "NextCourseSong" );
			LUA->Release( L );
		}
		else
			MESSAGEMAN->Broadcast( "NextCourseSong" );
		// The transition is reset after its "Start" command and before it runs, because the same
		// object serves every song change of the course. Its end sends SM_LoadNextSong, so the
		// load happens while it covers the screen.
		m_NextSong.PlayCommand( "Start" );
		m_NextSong.InitState();
		StartTransition( m_NextSong, "next course song", SM_LoadNextSong );
		LoadCourseSongNumberGraphic( GAMESTATE->GetCourseSongIndex() + 1 );
		ActorUtil::LoadAndPlayCommand( m_sprCourseSongNumber, GetName(), "ChangeIn", this );
		return;
	}
	else if( sm == SM_LoadNextSong )
	{
		// The music has been stopped already. The pointer is dropped before the load sets up the
		// next sound.
		m_pSoundMusic = nullptr;
		ActorUtil::LoadAndPlayCommand( m_sprCourseSongNumber, GetName(), "ChangeOut", this );
		LoadNextSong();
		// The song's load reset the music statistics, the running flag too.
		GAMESTATE->m_bPastHereWeGo = true;
		GAMESTATE->m_iScreenID = SCREEN_ID_PLAYING;
		// Reset and started a second time with "Finish", now to uncover the new song; this run
		// sends no message when it ends.
		m_NextSong.InitState();
		m_NextSong.PlayCommand( "Finish" );
		m_NextSong.StartTransitioning();
		// Its notes wait at least for the transition's end, as the first
		// song's wait for "ready" and "go".
		StartSongMusic( m_NextSong.GetLengthSeconds() + 2, 0 );
		return;
	}
	else if( sm == SM_GoToScreenAfterBack )
	{
		// Reached once the cancel transition is over. The radar is added and the options restored,
		// but the stage is not recorded and its stages are given back.
		AddRadarStatistics();
		FinishStageStatistics( true );
		GAMESTATE->ResetNumStagesOfThisSong();
		HandleScreenMessage( SM_ToPrevScreen );
		return;
	}

	ScreenWithMenuElements::HandleScreenMessage( sm );
}

// ---- Input, pause and giving up.

void ScreenGameplay::PauseGame( bool bPause, int iController )
{
	if( m_bPaused == bPause )
	{
		if( LOG )
			LOG->Trace( "ScreenGameplay::PauseGame(%i) received, but already in that state; ignored", bPause );
		return;
	}
	// A stage that is leaving can no longer be paused, but a pause can still be lifted.
	if( m_PlayState == PLAYSTATE_LEAVING && bPause )
		return;
	CancelGiveUp( false );
	m_bPaused = bPause;
	// Remembers who paused, because Input lets only that controller resume, or any when the value
	// is 3.
	m_iPauseController = iController;
	GAMESTATE->m_bPaused = bPause;
	if( m_pSoundMusic && !m_bClockMusic )
		m_pSoundMusic->Pause( bPause );
	PlayCommand( bPause ? "Pause" : "Unpause" );
	for( int i = 0; i < NUM_SLOTS; ++i )
		if( GAMESTATE->IsPlayerEnabled( (PlayerNumber) ( i % NUM_PLAYERS ) ) )
			m_Player[i].m_bPaused = bPause;
}

// Does nothing when no button is being held, so the many callers need no test of their own.
// Without the aborted text, the current message simply fades out.
void ScreenGameplay::CancelGiveUp( bool bShowText )
{
	if( m_GiveUpTimer.IsZero() )
		return;
	m_textDebug.StopTweening();
	if( bShowText )
		m_textDebug.SetText( GIVE_UP_ABORTED_TEXT );
	m_textDebug.BeginTweening( 0.5f );
	m_textDebug.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
	m_GiveUpTimer.SetZero();
}

void ScreenGameplay::BackOutOfGameplay()
{
	SetPlayState( PLAYSTATE_LEAVING );
	CancelGiveUp( false );
	StopMusic();
	GAMESTATE->m_iScreenID = 0;
	ResetDisplayOverrides();
	// Messages already posted, such as the end of the notes, would otherwise start another ending
	// during the cancel transition.
	ClearMessageQueue();
	Cancel( SM_GoToScreenAfterBack );
}

void ScreenGameplay::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// Sent before any early return, so themes see presses and releases even on a refused or paused
	// stage. Repeats of a held button are left out.
	if( type != IET_SLOW_REPEAT && type != IET_FAST_REPEAT && GameI.button >= 9 && GameI.button <= 26 )
		BroadcastStepMessage( GameI.button, type, GameI.controller + 1 );

	if( m_bRefused )
	{
		// Only a way back out of a stage that never began.
		if( type == IET_FIRST_PRESS && MenuI.IsValid() && MenuI.button == MENU_BUTTON_BACK )
			HandleScreenMessage( SM_ToPrevScreen );
		return;
	}

	if( m_bPaused )
	{
		// Only Start resumes, from a human player and from the controller that paused. All other
		// input ends here while paused.
		if( type == IET_FIRST_PRESS && MenuI.IsValid() && MenuI.button == MENU_BUTTON_START &&
			GAMESTATE->IsHumanPlayer( MenuI.player ) &&
			( m_iPauseController == 3 || m_iPauseController == (int) GameI.controller ) )
			PauseGame( false, 3 );
		return;
	}

	// The key commands count from any device, so a second keyboard that the
	// input drivers list as another device gives them too.
	if( DeviceI.device != DEVICE_NONE && ( DeviceI.button == KB_LCTRL || DeviceI.button == KB_RCTRL ) )
	{
		if( type == IET_FIRST_PRESS )
			m_bCtrlHeld = true;
		else if( type == IET_RELEASE )
			m_bCtrlHeld = false;
	}

	if( type == IET_FIRST_PRESS && m_bCtrlHeld && DeviceI.device != DEVICE_NONE && DeviceI.button == 'l' &&
		GAMESTATE->m_SongOptions.m_LifeType != SongOptions::LIFE_TIME )
	{
		// The flag starts out false, so the first Ctrl+L brings the bars back to their places and
		// shows them, and the second hides them. It is not offered with time life.
		m_bLifeBarsForced = !m_bLifeBarsForced;
		SCREENMAN->SystemMessage( m_bLifeBarsForced ? "Lifebar ON" : "Lifebar OFF" );
		FOREACH_EnabledPlayer( pn )
		{
			if( m_bLifeBarsForced )
				ResetMetersAndDisplays( pn );
			else
				for( Actor *p: { (Actor *) m_pLifeMeter[pn], (Actor *) m_pPrimaryScoreDisplay[pn], (Actor *) m_pSecondaryScoreDisplay[pn] } )
					if( p )
						p->SetVisible( false );
		}
	}

	// Ctrl+0 works at any time and strips the stage of its attacks and backgrounds; Ctrl+R works
	// only in event mode, clears the flags and starts the screen afresh.
	if( type == IET_FIRST_PRESS && m_bCtrlHeld && DeviceI.device != DEVICE_NONE &&
		( DeviceI.button == '0' || ( DeviceI.button == 'r' && GAMESTATE->IsEventMode() ) ) )
	{
		GAMESTATE->RemoveAllActiveAttacks();
		MESSAGEMAN->Broadcast( "SaltyReset" );
		ResetDisplayOverrides();
		SetFOV( 0 );
		for( int i = 0; i < NUM_SLOTS; ++i )
			if( GAMESTATE->IsPlayerEnabled( (PlayerNumber) ( i % NUM_PLAYERS ) ) )
				PlaceSlot( i );
		GAMESTATE->ResetNoteSkins();
		// With the flag already set the backgrounds have been unloaded before, so there is nothing
		// to reset.
		if( !AnySaltyReset() )
		{
			for( Actor *p: { (Actor *) &m_SongBackground, (Actor *) &m_SongBackground2, (Actor *) &m_SongForeground } )
				p->RunCommands( CStdString( RESET_COMMAND ) );
			m_SongBackground.Unload();
			m_SongBackground2.Unload();
			m_SongForeground.Unload();
		}
		ResetScreenState( true );
		const bool bSet = DeviceI.button == '0';
		FOREACH_EnabledPlayer( pn )
		{
			g_bSaltyReset[pn] = bSet;
			// Without its attacks the stage is no longer the one charted.
			if( bSet )
				GAMESTATE->m_bDisqualifiedFlag[pn] = true;
		}
		if( !bSet && SCREENMAN )
			SCREENMAN->SetNewScreen( GetName() );
		return;
	}

	if( MenuI.IsValid() && GAMESTATE->IsHumanPlayer( MenuI.player ) && m_PlayState != PLAYSTATE_LEAVING && !m_Cancel.IsTransitioning() )
	{
		// A button that the style maps to a column is a step and never a menu command, so giving
		// up or using an item cannot be triggered by playing.
		const bool bIsColumn = StyleI.IsValid();
		const bool bGiveUpButton = !bIsColumn &&
			( ( MenuI.button == MENU_BUTTON_START && START_GIVES_UP ) || ( MenuI.button == MENU_BUTTON_BACK && BACK_GIVES_UP ) );
		if( bGiveUpButton )
		{
			// Pressing starts the timer and releasing cancels it; Update gives up once the hold
			// exceeds GiveUpTime. The press is ignored while the timer runs, so a second button
			// does not restart it.
			if( type == IET_RELEASE )
				CancelGiveUp( true );
			else if( type == IET_FIRST_PRESS && m_GiveUpTimer.IsZero() )
			{
				m_textDebug.SetText( GIVE_UP_TEXT );
				MESSAGEMAN->Broadcast( MenuI.player == PLAYER_1 ? "DisqualifyPlayer1" : "DisqualifyPlayer2" );
				m_textDebug.StopTweening();
				m_textDebug.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
				m_textDebug.BeginTweening( 1 / 8.f );
				m_textDebug.SetDiffuse( RageColor( 1, 1, 1, 1 ) );
				m_GiveUpTimer.Touch();
			}
			return;
		}

		// Select spends a battle item on the opponent: the middle slot's,
		// where the first item goes, else the first held one.
		if( !bIsColumn && MenuI.button == MENU_BUTTON_SELECT && type == IET_FIRST_PRESS && m_pInventory[MenuI.player] )
		{
			const Attack *aSlots = GAMESTATE->m_pPlayerState[MenuI.player]->m_Inventory;
			for( int iSlot: { 1, 0, 2 } )
				if( !aSlots[iSlot].sModifiers.empty() )
				{
					// Only one item is spent per press. With no item held, the loop ends without
					// effect.
					m_pInventory[MenuI.player]->UseItem( iSlot );
					break;
				}
			return;
		}

		// Indexed by the first four menu buttons, whose order these names must follow. Player 1
		// pressing left sends "MenuLeftP1Press", and letting go "MenuLeftP1Lift".
		static const char *const szDirs[] = { "Left", "Right", "Up", "Down" };
		if( MenuI.button <= MENU_BUTTON_DOWN && ( type == IET_FIRST_PRESS || type == IET_RELEASE ) )
			MESSAGEMAN->Broadcast( ssprintf( "Menu%sP%d%s", szDirs[MenuI.button], MenuI.player + 1, type == IET_FIRST_PRESS ? "Press" : "Lift" ) );

		if( MenuI.button == MENU_BUTTON_BACK && !BACK_GIVES_UP )
		{
			// Without the delay preference the first press leaves at once. A held button leaves on
			// its repeats: the slow one on a keyboard, the fast one on other devices.
			const bool bBack = ( !PREFSMAN->m_bDelayedBack && type == IET_FIRST_PRESS ) ||
				( DeviceI.device == DEVICE_KEYBOARD && type == IET_SLOW_REPEAT ) ||
				( DeviceI.device != DEVICE_KEYBOARD && type == IET_FAST_REPEAT );
			if( bBack )
			{
				if( LOG )
					LOG->Trace( "Player %i went back", MenuI.player + 1 );
				BackOutOfGameplay();
			}
			else if( PREFSMAN->m_bDelayedBack && type == IET_FIRST_PRESS )
			{
				m_textDebug.SetText( "Continue holding BACK to quit" );
				m_textDebug.StopTweening();
				m_textDebug.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
				m_textDebug.BeginTweening( 1 / 8.f );
				m_textDebug.SetDiffuse( RageColor( 1, 1, 1, 1 ) );
			}
			else if( PREFSMAN->m_bDelayedBack && type == IET_RELEASE )
			{
				m_textDebug.StopTweening();
				m_textDebug.BeginTweening( 1 / 8.f );
				m_textDebug.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
			}
			return;
		}
	}

	if( type == IET_FIRST_PRESS && StyleI.IsValid() && GAMESTATE->IsHumanPlayer( StyleI.player ) )
	{
		// A step shows that the player is still playing, so it cancels a give-up in progress.
		CancelGiveUp( true );
		if( PREFSMAN->m_iAutoPlay != PC_HUMAN )
			return;
		// In the plain case each slot takes the steps of the player it listens to. An extra slot
		// is set to its own number, which matches no player, so it gets steps only when it has
		// been redirected or when input goes to all slots.
		const bool bAll = GAMESTATE->m_iInputMode != 0 || PREFSMAN->m_bInputDuplication;
		for( int i = 0; i < NUM_SLOTS; ++i )
		{
			if( !GAMESTATE->IsPlayerEnabled( (PlayerNumber) ( i % NUM_PLAYERS ) ) )
				continue;
			// The device's time stamp goes along, so the step is judged by when it was pressed and
			// not by when this frame handles it.
			if( bAll || GAMESTATE->m_pPlayerState[i]->m_InputPlayer == StyleI.player )
				m_Player[i].StepFromInput( StyleI.col, DeviceI.ts );
		}
	}
}

// ---- Script hooks.

void ScreenGameplay::SetSongPosition( float fSeconds )
{
	if( m_bRefused || GAMESTATE->m_pCurSong == nullptr )
		return;
	if( m_bClockMusic )
	{
		// The clock simply jumps; the next update reports the new position.
		m_fClockSeconds = fSeconds;
		return;
	}
	if( m_pSoundMusic == nullptr )
		return;
	// The sound is stopped, given its new start and started again with the current rate.
	// Position-dependent state follows at the next update, and the tick scan notices a jump
	// backwards by itself.
	m_pSoundMusic->StopPlaying();
	RageSoundParams p = m_pSoundMusic->GetParams();
	p.m_fStartSecond = fSeconds;
	p.SetPlaybackRate( GAMESTATE->m_SongOptions.m_fMusicRate );
	p.m_bAccurateSync = true;
	p.m_StopMode = StopMode::Continue;
	m_pSoundMusic->SetParams( p );
	m_pSoundMusic->SetPositionSeconds( fSeconds );
	m_pSoundMusic->StartPlaying();
}

// Reads the notes again from each slot's current chart and swaps them into the running playfields,
// key sounds included. Song position and score are left alone.
void ScreenGameplay::ReloadSteps()
{
	if( m_bRefused )
		return;
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		const PlayerNumber pn = (PlayerNumber) ( i % NUM_PLAYERS );
		if( !GAMESTATE->IsPlayerEnabled( pn ) )
			continue;
		NoteData ndPlayable, ndKeysounds;
		GetSlotNotes( i, ndPlayable, ndKeysounds );
		m_Player[i].ReplaceNoteData( ndPlayable );
		if( i < NUM_PLAYERS )
			m_AutoKeysounds.m_ndAutoKeysoundsOnly[pn] = ndKeysounds;
	}
}

void ScreenGameplay::UnloadSteps( int iSlot )
{
	// The slot number comes from a script, so it is checked against the array.
	if( m_bRefused || iSlot < 0 || iSlot >= NUM_SLOTS )
		return;
	m_Player[iSlot].ClearNoteData();
}

// Battle and rave have no single meters, so there the flag comes back false and the life reads 0;
// callers must look at the flag to tell this from an empty meter.
float ScreenGameplay::GetLife( PlayerNumber pn, bool &bHasMeter ) const
{
	bHasMeter = pn >= 0 && pn < NUM_PLAYERS && m_pLifeMeter[pn] != nullptr;
	return bHasMeter ? m_pLifeMeter[pn]->GetLife() : 0;
}

// Ignored for a player without a meter of their own.
void ScreenGameplay::SetLife( PlayerNumber pn, float fLife )
{
	if( pn >= 0 && pn < NUM_PLAYERS && m_pLifeMeter[pn] )
		m_pLifeMeter[pn]->SetLife( fLife );
}

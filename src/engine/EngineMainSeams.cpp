// The seams the lower subsystems declared for the managers above them,
// filled once those managers exist and emptied again at shutdown.
#include "core/global.h"
#include "engine/EngineMain.h"
#include "core/ProductInfo.h"
#include "themes/LuaManager.h"
#include <lua.hpp>
#include "actors/Actor.h"
#include "arcade/ArcadeService.h"
#include "menus/ScreenSelectMusic.h"
#include "arcade/Bookkeeper.h"
#include "charts/Game.h"
#include "actors/ActorUtil.h"
#include "actors/BitmapText.h"
#include "songs/CourseKey.h"
#include "arcade/Bookkeeper.h"
#include "display/RageDisplay.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "engine/Screen.h"
#include "engine/ScreenHooks.h"
#include "archutils/GraphicsWindow.h"
#include "archutils/X11Setup.h"
#include "engine/ScreenManager.h"
#include "gameplay/OnlineHooks.h"
#include "arch/InputHandler/InputHandler_HBT.h"
#include "gamestate/GameCommand.h"
#include "themes/Command.h"
#include "gamestate/GameState.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/ScoreKeeperServices.h"
#include "gamestate/UnlockManager.h"
#include "gamestate/Profile.h"
#include "input/CodeDetector.h"
#include "input/InputHooks.h"
#include "input/LightsManager.h"
#include "input/MemoryCardManager.h"
#include "menus/ConfOptionTable.h"
#include "online/NetworkSyncManager.h"
#include "online/PackageDownload.h"
#include "online/ScreenUserPacks.h"
#include "online/UserPackManager.h"
#include "results/ScreenEvaluation.h"
#include "widgets/RoomWheel.h"
#include "songs/SongManager.h"
#include "songs/SongServices.h"
#include "charts/Style.h"
#include "charts/GameManager.h"
#include "sound/GameSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/CurrentGame.h"
#include "themes/MessageManager.h"
#include "themes/NoteSkinManager.h"
#include "themes/ThemeManager.h"
#include "charts/NoteDataUtil.h"
#include "gamestate/PlayerOptions.h"
#include "input/RageInput.h"
#include "themes/FontCharAliases.h"
#include "themes/ScreenDimensions.h"
#include <algorithm>

namespace
{
// Handed out as a plain function both to the game flow hooks and to the theme manager, so either
// route ends at the same screen manager. A message sent while there is no screen manager is
// dropped, not kept for later.
void SystemMessage( const CStdString &s )
{
	if( SCREENMAN )
		SCREENMAN->SystemMessage( s );
}
// Shared by the theme manager's hook and the input hooks.
void SystemMessageNoAnimate( const CStdString &s )
{
	if( SCREENMAN )
		SCREENMAN->SystemMessageNoAnimate( s );
}
void ThemeChanged()
{
	if( SCREENMAN )
		SCREENMAN->ThemeChanged();
}
// GetTopScreenType below casts a screen's type straight to TopScreenType. Changing one of these
// two numbers in only one of the enums would make that cast give a wrong answer, so it stops the
// build here.
static_assert( (int) GameStateServices::TOP_SCREEN_SYSTEM_MENU == (int) SCREEN_TYPE_SYSTEM_MENU &&
	(int) GameStateServices::TOP_SCREEN_GAMEPLAY == (int) SCREEN_TYPE_GAMEPLAY, "top screen types mirror the screen types" );

void ConnectGameFlowHooks( bool bConnect )
{
	// A reference to the shared table: the assignments below take effect at once, with no separate
	// call to install them.
	GameStateServices::FlowHooks &f = GameStateServices::Flow();
	if( !bConnect )
	{
		// A freshly made table puts all the hooks back to their defaults in one step, so a hook
		// added to the struct later needs no line of its own here.
		f = GameStateServices::FlowHooks();
		return;
	}
	f.SystemMessage = SystemMessage;
	// These lambdas capture nothing and look at SCREENMAN when they are called, not when they are
	// connected. They may therefore be filled in before the manager exists, and they turn into
	// no-ops once its pointer is null.
	f.SetNewScreen = []( const CStdString &s ) { if( SCREENMAN ) SCREENMAN->SetNewScreen( s ); };
	f.PrepareScreen = []( const CStdString &s ) { if( SCREENMAN ) SCREENMAN->PrepareScreen( s ); };
	f.DeletePreparedScreens = [] { if( SCREENMAN ) SCREENMAN->DeletePreparedScreens(); };
	// TOP_SCREEN_NONE covers two cases the caller cannot tell apart: no screen manager, and a
	// manager without a top screen.
	f.GetTopScreenType = [] {
		Screen *pTop = SCREENMAN ? SCREENMAN->GetTopScreen() : nullptr;
		return pTop ? (GameStateServices::TopScreenType) pTop->GetScreenType() : GameStateServices::TOP_SCREEN_NONE;
	};
	f.PostScreenMessage = []( int i ) { if( SCREENMAN ) SCREENMAN->SendMessageToTopScreen( (ScreenMessage) i ); };
	f.ThemeChanged = ThemeChanged;
	f.ApplyGraphicOptions = ApplyGraphicOptions;
	// The flag runs opposite to the bCountAsCoin of InsertCoins: true books a service credit here,
	// but a coin there. This hook only books; the number of coins in the game state is left as it
	// is.
	f.BookCoin = []( bool bService ) {
		if( BOOKKEEPER )
			bService ? BOOKKEEPER->ServiceCredit() : BOOKKEEPER->CoinInserted();
	};
	f.ClearBookkeeping = [] { if( BOOKKEEPER ) BOOKKEEPER->ClearAll(); };
	f.WriteBookkeeping = [] { if( BOOKKEEPER ) BOOKKEEPER->WriteToDisk(); };
	f.CoinsChanged = [] { if( SCREENMAN ) SCREENMAN->RefreshCreditText(); };
	f.PlayOnce = []( const CStdString &s ) { if( SOUND ) SOUND->PlayOnce( s ); };
	f.StopMusic = [] { if( SOUND ) SOUND->StopMusic(); };
}

// The actors' song and course picks, and the display's screen size and
// window reset: without them the actors pick nothing and the display
// assumes 640x480. Null puts each default back.
void ConnectLibraryAndDisplaySeams( bool bConnect )
{
	// Stands before the early return so that both directions reach the song library. Below the
	// return, a disconnect would leave those seams filled.
	ConnectSongLibrarySeams( bConnect );
	if( !bConnect )
	{
		ActorUtil::SetCurrentSongFn( nullptr );
		ActorUtil::SetCurrentCourseFn( nullptr );
		ActorUtil::SetRandomSongFn( nullptr );
		ActorUtil::SetRandomCourseFn( nullptr );
		PlayerOptions::SetNoteSkinExistsFn( nullptr );
		RageDisplay::SetLogicalScreenSizeFn( nullptr );
		RageDisplay_OGL::SetWindowResetFn( nullptr );
		return;
	}
	// A missing manager gives the same answer as "nothing chosen": null. Users of these four picks
	// have one case to handle for both.
	ActorUtil::SetCurrentSongFn( []() -> Song * { return GAMESTATE ? GAMESTATE->m_pCurSong.Get() : nullptr; } );
	ActorUtil::SetCurrentCourseFn( []() -> Course * { return GAMESTATE ? GAMESTATE->m_pCurCourse.Get() : nullptr; } );
	ActorUtil::SetRandomSongFn( []() -> Song * { return SONGMAN ? SONGMAN->GetRandomSong() : nullptr; } );
	ActorUtil::SetRandomCourseFn( []() -> Course * { return SONGMAN ? SONGMAN->GetRandomCourse() : nullptr; } );
	// Without a note skin manager no name counts as an existing skin, so the answer is false for
	// each name asked.
	PlayerOptions::SetNoteSkinExistsFn( []( const CStdString &sName ) { return NOTESKIN != nullptr && NOTESKIN->SkinExists( sName ); } );
	RageDisplay::SetLogicalScreenSizeFn( []( float &fWidth, float &fHeight ) {
		fWidth = ScreenDimensions::GetScreenWidth();
		fHeight = ScreenDimensions::GetScreenHeight();
	} );
	RageDisplay_OGL::SetWindowResetFn( [] {
		if( INPUTMAN )
			INPUTMAN->WindowReset();
	} );
}
}

// May run before GAMESTATE or THEME exist and need not run again when they appear, because each
// lambda tests its manager at the time of the call. Calling it twice with the same flag just
// stores the same functions again.
void ConnectSongLibrarySeams( bool bConnect )
{
	if( !bConnect )
	{
		SongServices::SetCourseDifficultyShownFn( nullptr );
		SongServices::SetModifierNamesFn( nullptr );
		SongServices::SetThemedModsFn( nullptr );
		SongServices::SetApplyModifiersFn( nullptr );
		SongServices::SetMetricFn( nullptr );
		SongServices::SetMetricColorFn( nullptr );
		SongServices::SetReplaceMarkersFn( nullptr );
		return;
	}
	// The fallback is true: with no game state to restrict them, all course difficulties count as
	// shown.
	SongServices::SetCourseDifficultyShownFn( []( CourseDifficulty cd ) { return GAMESTATE == nullptr || GAMESTATE->IsCourseDifficultyShown( cd ); } );
	SongServices::SetModifierNamesFn( []( std::vector<CStdString> &out ) {
		if( THEME )
			THEME->GetOptionNames( out );
	} );
	// The modifier string is parsed into a temporary PlayerOptions, which then names its themed
	// modifiers. No player's own options are read or changed.
	SongServices::SetThemedModsFn( []( const CStdString &sModifiers, std::vector<CStdString> &out ) {
		PlayerOptions po;
		po.FromString( sModifiers );
		po.GetThemedMods( out );
	} );
	// Only the turns and transforms of the parsed string are handed on to the chart, with the row
	// range as given. Other options in the string, such as a scroll speed, are parsed and then
	// discarded with the temporary.
	SongServices::SetApplyModifiersFn( []( const CStdString &sModifiers, NoteData &nd, StepsType st, int iStartRow, int iEndRow ) {
		PlayerOptions po;
		po.FromString( sModifiers );
		NoteDataUtil::TransformNoteData( nd, po.m_bTurns, po.m_bTransforms, st, iStartRow, iEndRow );
	} );
	// The theme's metrics, as the group colours, the extra-stage lookup, the
	// ranking courses and the catalog read them.
	SongServices::SetMetricFn( []( const CStdString &sGroup, const CStdString &sName, CStdString &sOut ) {
		// False means "no such metric" and leaves sOut as the caller set it, so a default placed
		// there beforehand survives. A metric that exists but is empty still returns true.
		if( THEME == nullptr || !THEME->HasMetric( sGroup, sName ) )
			return false;
		sOut = THEME->GetMetric( sGroup, sName );
		return true;
	} );
	// The same contract as the text metric above: on false the caller's colour is untouched.
	SongServices::SetMetricColorFn( []( const CStdString &sGroup, const CStdString &sName, RageColor &out ) {
		if( THEME == nullptr || !THEME->HasMetric( sGroup, sName ) )
			return false;
		out = THEME->GetMetricC( sGroup, sName );
		return true;
	} );
	SongServices::SetReplaceMarkersFn( FontCharAliases::ReplaceMarkers );
}

namespace
{
// The memory cards as the game state mounts them around profile loads.
struct EngineCardAccess: MemoryCardAccess
{
	// Without a card manager the commands do nothing and the questions answer false: cards
	// unlocked, none mounted, none ready. The game state can thus run its profile code without
	// testing for the manager itself.
	void LockCards() override { if( MEMCARDMAN ) MEMCARDMAN->LockCards(); }
	void UnlockCards() override { if( MEMCARDMAN ) MEMCARDMAN->UnlockCards(); }
	bool GetCardsLocked() const override { return MEMCARDMAN && MEMCARDMAN->GetCardsLocked(); }
	// False stands both for a missing manager and for a mount that failed; the caller gets no more
	// detail than that.
	bool MountCard( PlayerNumber pn, int iTimeout ) override { return MEMCARDMAN && MEMCARDMAN->MountCard( pn, iTimeout ); }
	void UnmountCard( PlayerNumber pn ) override { if( MEMCARDMAN ) MEMCARDMAN->UnmountCard( pn ); }
	// Only the READY state passes. A card in some other state counts as not ready, just like no
	// card at all.
	bool IsCardReady( PlayerNumber pn ) const override { return MEMCARDMAN && MEMCARDMAN->GetCardState( pn ) == MEMORY_CARD_STATE_READY; }
} g_CardAccess;

// The lights mode the game state asks for, on the lights manager.
struct EngineLightsAccess: LightsAccess
{
	void SetLightsMode( int iMode ) override
	{
		// The mode arrives as a plain int and is cast to the enum, so the range is tested first.
		// -1 or NUM_LIGHTS_MODES itself is ignored and the lamps keep the mode they had.
		if( LIGHTSMAN && iMode >= 0 && iMode < NUM_LIGHTS_MODES )
			LIGHTSMAN->SetLightsMode( (LightsMode) iMode );
	}
} g_Lights;

// The one source of the current game for several seams: the theme side, the song library, the
// input hooks and the helpers below. It gives null while there is no game state, so each user has
// to expect null.
const Game *CurrentGameFn()
{
	return GAMESTATE ? GAMESTATE->GetCurrentGame() : nullptr;
}

// The build identity for themes (the first screen shows it).
int LuaProductName( lua_State *L )
{
	lua_pushstring( L, PRODUCT_NAME );
	// Lua reads this as the number of results pushed on its stack, not as a success code.
	return 1;
}
int LuaProductVersion( lua_State *L )
{
	lua_pushstring( L, PRODUCT_VER );
	return 1;
}
// Built with the program's other static objects, before EngineMain runs. Unlike the seams, they
// take no part in connecting and disconnecting.
LuaFunction g_ProductName( "ProductName", LuaProductName );
LuaFunction g_ProductVersion( "ProductVersion", LuaProductVersion );

CStdString CurrentGameNameFn()
{
	const Game *pGame = CurrentGameFn();
	// Both arms are spelled as CStdString so that a missing game becomes an empty name; building
	// the string from a null pointer is avoided.
	return pGame ? CStdString( pGame->m_szName ) : CStdString();
}
// Fills the four coin tables of out from the bookkeeper, for service credits or for coins as the
// flag says. With no bookkeeper it returns false and out is not written, so the caller must look
// at the result before using the counts.
bool CoinCountsFn( bool bServiceCredits, Profile::CoinCounts &out )
{
	if( !BOOKKEEPER )
		return false;
	BOOKKEEPER->GetCoinsLastDays( out.m_iLastDays, bServiceCredits );
	BOOKKEEPER->GetCoinsLastWeeks( out.m_iLastWeeks, bServiceCredits );
	BOOKKEEPER->GetCoinsByDayOfWeek( out.m_iDayOfWeek, bServiceCredits );
	BOOKKEEPER->GetCoinsByHour( out.m_iHour, bServiceCredits );
	return true;
}

// What the music manager and the renderer read of the game state, and the
// step offsets the player reports to the online client.
void ConnectGameStateReaders( bool bConnect )
{
	// Only two tables are reset here although three are filled below. The step offset hook lives
	// in the ONLINEHOOKS table, which DisconnectEngineSeams replaces as a whole.
	if( !bConnect )
	{
		GameSoundManager::SetGameStateFns( GameSoundManager::GameStateFns() );
		RageDisplay_OGL::SetGameStateFns( RageDisplay_OGL::GameStateFns() );
		return;
	}
	// The braces start the table with its members initialised, so a hook that is not assigned
	// below has a defined value when the table is handed over.
	GameSoundManager::GameStateFns sound = {};
	sound.GetMusicSeconds = [] { return GAMESTATE ? GAMESTATE->m_fMusicSeconds : 0.0f; };
	sound.GetSongBeat = [] { return GAMESTATE ? GAMESTATE->m_fSongBeat : 0.0f; };
	sound.GetLastPositionTimestamp = [] { return GAMESTATE ? GAMESTATE->m_LastBeatUpdate : RageZeroTimer; };
	// The one hook of this table that writes: the music manager passes the position it worked out,
	// with its timestamp, and the game state updates its beat and seconds from that. The others
	// only read.
	sound.UpdateSongPosition = []( float fSeconds, const TimingData &timing, const RageTimer &timestamp ) {
		if( GAMESTATE )
			GAMESTATE->UpdateSongPosition( fSeconds, timing, timestamp );
	};
	// One player is assumed without a game state, not zero.
	sound.GetNumPlayersEnabled = [] { return GAMESTATE ? GAMESTATE->GetNumPlayersEnabled() : 1; };
	GameSoundManager::SetGameStateFns( sound );

	RageDisplay_OGL::GameStateFns display;
	// The fallbacks in this table differ on purpose of use: -1 here, true for the shader question
	// and 0 for the clock values. They are what the renderer sees while it runs without a game
	// state.
	display.GetForceSmoothLines = [] { return GAMESTATE ? GAMESTATE->m_iForceSmoothLines : -1; };
	display.GetRecompileShadersOnResize = [] { return GAMESTATE == nullptr || GAMESTATE->m_bRecompileShadersOnResize; };
	display.GetMusicSeconds = [] { return GAMESTATE ? GAMESTATE->m_fMusicSeconds : 0.0f; };
	display.GetSongBeat = [] { return GAMESTATE ? GAMESTATE->m_fSongBeat : 0.0f; };
	RageDisplay_OGL::SetGameStateFns( display );

	// Sets a single member of the shared online table. ConnectEngineSeams fills its other members
	// one by one too; assigning a whole new table there after this call would lose this hook.
	ONLINEHOOKS().SetLastStepOffset = []( PlayerNumber pn, float fSeconds ) {
		if( NSMAN )
			NSMAN->SetLastStepOffset( pn, fSeconds );
	};
}

// The speeds a profile's default modifiers may start with: the theme's speed
// choices. A choice is known by its name and, since themes name their speeds
// for display ("x2" for "2x"), by the modifier it sets.
void ThemeSpeedModsFn( std::vector<CStdString> &out )
{
	// A theme without the list adds nothing, and whatever out already holds stays.
	if( THEME == nullptr || !THEME->HasMetric( "ScreenOptionsMaster", "Speed" ) )
		return;
	// The "Speed" metric holds the number of choices, and each choice has its own numbered metric.
	// "3" leads to "Speed,1", "Speed,2" and "Speed,3"; text that does not begin with a number
	// reads as 0 and the loop does not run.
	const int iNum = atoi( THEME->GetMetric( "ScreenOptionsMaster", "Speed" ).c_str() );
	for( int i = 1; i <= iNum; ++i )
	{
		const CStdString sKey = ssprintf( "Speed,%d", i );
		// A gap in the numbering skips that one choice and does not end the list.
		if( !THEME->HasMetric( "ScreenOptionsMaster", sKey ) )
			continue;
		// Made anew in each pass, so a choice that sets no name or modifiers cannot inherit those
		// of the choice before it.
		GameCommand gc;
		gc.Load( i, ParseCommands( THEME->GetMetric( "ScreenOptionsMaster", sKey ) ) );
		out.push_back( gc.m_sName );
		// A choice named "x2" that sets "2x" adds both spellings; one named "2x" that sets "2x"
		// adds only the one. Nothing is compared with earlier choices, so out may hold duplicates
		// across them.
		if( !gc.m_sModifiers.empty() && gc.m_sModifiers != gc.m_sName )
			out.push_back( gc.m_sModifiers );
	}
}
}

// Each seam filled here has its counterpart in DisconnectEngineSeams, or belongs to a table that
// is replaced there as a whole. A new seam needs the same, or it would still be filled after
// shutdown.
void ConnectEngineSeams()
{
	GraphicsWindow::SetFocusChangedFn( FocusChanged );
	GraphicsWindow::SetQuitFn( RequestQuit );
	// A lost X server ends the game like a signal: profiles and preferences
	// are saved on the way out.
	X11Setup::SetLostConnectionFn( RequestQuit );
	ScreenEvaluation::SetSaveScreenshotFn( SaveScreenshot );
	// The room wheel's "Create Room" asks for the name in the text entry.
	RoomWheel::SetTextEntryFn( []( ScreenMessage sm, const CStdString &sQuestion, const CStdString &sInitial, int iMax ) {
		if( SCREENMAN )
			SCREENMAN->TextEntry( sm, sQuestion, sInitial, iMax );
	} );
	ThemeManager::SetSystemMessageHook( SystemMessage );
	ThemeManager::SetSystemMessageNoAnimateHook( SystemMessageNoAnimate );
	ThemeManager::SetThemeChangedHook( ThemeChanged );
	// The theme side and the song library keep separate seams for the current game. Giving both
	// the same function keeps them in agreement.
	CurrentGame::SetFn( CurrentGameFn );
	SongServices::SetCurrentGameFn( CurrentGameFn );
	// The game state's song choice and style, as the extra-stage lookup and
	// the song sorts read them.
	SongServices::SetPreferredSongGroupFn( [] { return GAMESTATE ? GAMESTATE->m_sPreferredSongGroup : CStdString( GROUP_ALL_MUSIC ); } );
	// Getter and setter go in as a pair. The setter uses Set, which broadcasts the change, so a
	// song chosen through the library is announced like one chosen elsewhere.
	SongServices::SetCurrentSongFns( []() -> Song * { return GAMESTATE ? GAMESTATE->m_pCurSong.Get() : nullptr; },
		[]( Song *p ) { if( GAMESTATE ) GAMESTATE->m_pCurSong.Set( p ); } );
	SongServices::SetCurrentStepsTypeFn( [] {
		const Style *pStyle = GAMESTATE ? GAMESTATE->GetCurrentStyle() : nullptr;
		if( pStyle == nullptr )
		{
			// No style chosen yet: the game's first.
			std::vector<const Style *> apStyles;
			GameManager::GetStylesForGame( CurrentGameFn(), apStyles );
			// A game may have no styles at all, and then there is no first element to read.
			// Otherwise the first style's steps type stands in until the player has chosen one.
			return apStyles.empty() ? STEPS_TYPE_INVALID : apStyles[0]->m_StepsType;
		}
		return pStyle->m_StepsType;
	} );
	MemoryCardManager::SetRefreshCreditTextFn( [] { if( SCREENMAN ) SCREENMAN->RefreshCreditText(); } );
	// The fallback is true here, while the screen hook of the same name below answers false
	// without a game state. The two are not interchangeable.
	MemoryCardManager::SetIsHumanPlayerFn( []( PlayerNumber pn ) { return GAMESTATE ? GAMESTATE->IsHumanPlayer( pn ) : true; } );
	MemoryCardManager::SetSoundPathFn( []( const CStdString &sElement ) {
		return THEME ? THEME->GetPath( EC_SOUNDS, "MemoryCardManager", sElement, true ) : CStdString();
	} );
	GameStateServices::SetMusicClockFn( Actor::SetMusicTime );
	Profile::SetCurrentGameNameFn( CurrentGameNameFn );
	Profile::SetCoinCountsFn( CoinCountsFn );
	// The game is a parameter and is not read from GAMESTATE, so the skins loaded are those of the
	// game the caller names.
	GameStateServices::SetReloadNoteSkinsFn( []( const Game *pGame ) { if( NOTESKIN ) NOTESKIN->LoadSkinsForGame( pGame ); } );
	ConnectGameFlowHooks( true );
	ConnectLibraryAndDisplaySeams( true );
	GameSoundManager::SetAnnouncerPathFn( []( const CStdString &sGroup ) {
		return ANNOUNCER ? ANNOUNCER->GetPathTo( sGroup ) : CStdString();
	} );
	// The measured frame rate first, then the rate of the video mode. Both are 0 without a
	// display, so a user has to test for 0 before dividing by either.
	GameSoundManager::SetDisplayRateFns( [] { return DISPLAY ? DISPLAY->GetFPS() : 0; },
		[] { return DISPLAY ? DISPLAY->GetActualVideoModeParams().rate : 0; } );

	// Goes through PostMessageToTopScreen with a delay of 0, whereas the flow hook above uses
	// SendMessageToTopScreen.
	ScoreKeeperServices::SetPostToTopScreenFn( []( int iMessage ) {
		if( SCREENMAN )
			SCREENMAN->PostMessageToTopScreen( iMessage, 0 );
	} );
	ScoreKeeperServices::SetIncrementToastiesFn( []( PlayerNumber pn ) {
		if( PROFILEMAN )
			PROFILEMAN->IncrementToastiesCount( pn );
	} );
	ScoreKeeperServices::SetReportScoreFn( []( PlayerNumber pn, int iJudgment, int iScore, int iCombo ) {
		if( NSMAN )
			NSMAN->SendStepStatus( pn, iJudgment, iScore, iCombo );
	} );

	// With no network manager these hooks behave as if offline: not connected, no scoreboard
	// change, empty columns, and reports that go nowhere. Gameplay can call them without asking
	// first.
	OnlineHooks &oh = ONLINEHOOKS();
	oh.IsConnected = [] { return NSMAN && NSMAN->IsConnected(); };
	oh.StartRequest = []( int iRequest ) { if( NSMAN ) NSMAN->RequestStart( iRequest ); };
	oh.ReportSongOver = [] { if( NSMAN ) NSMAN->SendGameOver(); };
	oh.SetPlayerLife = []( PlayerNumber pn, int iLife ) {
		// pn is used as an array index, so it is limited to 0 and 1; other player numbers are
		// ignored.
		if( NSMAN && pn >= 0 && pn < 2 )
			NSMAN->m_iPlayerLife[pn] = iLife;
	};
	oh.ChangedScoreboard = []( int iColumn ) { return NSMAN && NSMAN->TakeScoreboardChange( iColumn ); };
	oh.GetScoreboard = []( int iColumn ) {
		// The last valid column is NUM_SCOREBOARD_COLUMNS - 1. A column outside the range gives
		// the same empty text as a missing manager.
		return NSMAN && iColumn >= 0 && iColumn < NetworkSyncManager::NUM_SCOREBOARD_COLUMNS ? NSMAN->m_sScoreboard[iColumn] : CStdString();
	};

	InputHooks &ih = INPUTHOOKS();
	ih.GetCurrentGame = CurrentGameFn;
	ih.GetCurrentStyle = []() -> const Style * { return GAMESTATE ? GAMESTATE->GetCurrentStyle() : nullptr; };
	ih.IsSideJoined = []( PlayerNumber pn ) { return GAMESTATE && GAMESTATE->m_bSideIsJoined[pn]; };
	ih.PlayersCanJoin = [] { return GAMESTATE && GAMESTATE->PlayersCanJoin(); };
	ih.GetCoinsNeededToJoin = [] { return GAMESTATE ? GAMESTATE->GetCoinsNeededToJoin() : 0; };
	// Option codes change the player's own options.
	ih.GetPlayerOptions = []( PlayerNumber pn, CodePlayerOptions &po ) {
		// The range is tested before pn is used as an index, and a player may have no state yet.
		// On false po has not been filled, so its pointers must not be used.
		if( GAMESTATE == nullptr || pn < 0 || pn >= NUM_PLAYERS || GAMESTATE->m_pPlayerState[pn] == nullptr )
			return false;
		PlayerOptions &o = GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions;
		// po receives pointers into the player's own options, not copies: a write through them
		// changes the player at once. They hold only as long as that player state exists and must
		// not be kept beyond it.
		po.pfScrollSpeed = &o.m_fScrollSpeed;
		// An array passed as a pointer loses its length, so each one travels with its count.
		// Whoever walks the array must stay below that count.
		po.pfAccels = o.m_fAccels; po.iNumAccels = PlayerOptions::NUM_ACCELS;
		po.pfEffects = o.m_fEffects; po.iNumEffects = PlayerOptions::NUM_EFFECTS;
		po.pfAppearances = o.m_fAppearances; po.iNumAppearances = PlayerOptions::NUM_APPEARANCES;
		po.pfScrolls = o.m_fScrolls; po.iNumScrolls = PlayerOptions::NUM_SCROLLS;
		po.pfDark = &o.m_fDark;
		po.pbTurns = o.m_bTurns; po.iNumTurns = PlayerOptions::NUM_TURNS;
		po.pbTransforms = o.m_bTransforms; po.iNumTransforms = PlayerOptions::NUM_TRANSFORMS;
		// The capture refers to the options object itself, not to the local name o. The function
		// can therefore be called after this hook has returned, though not after the player state
		// is gone.
		po.ResetToDefaults = [&o] { o.ResetToDefaults(); };
		po.FromString = [&o]( const CStdString &s ) { o.FromString( s ); };
		return true;
	};
	ih.SystemMessageNoAnimate = SystemMessageNoAnimate;
	ih.SetCabinetLightLevel = Actor::SetCabinetLightLevel;
	// No board has named itself yet in this run.
	ArcadeService::SetInputType( "" );
	// Handed out after the type has been cleared above, so that a board which names itself through
	// this hook is not wiped by the clearing.
	ih.SetInputType = ArcadeService::SetInputType;
	// The address of a static object that lives until the program ends. Ownership stays here, and
	// the receiver must not delete it.
	GameStateServices::SetMemoryCards( &g_CardAccess );
	// Both screens ask the arcade service at each call, so they see the type a board reports after
	// this connection was made.
	ScreenSelectMusic::SetInputTypeFn( []() -> CStdString { return ArcadeService::GetInputType(); } );
	ScreenUserPacks::SetInputTypeFn( []() -> CStdString { return ArcadeService::GetInputType(); } );
	// A downloaded package must pass the user packs' own checks, but for
	// the group-folder rule, to be kept.
	PackageDownload::SetPackCheckFn( []( const CStdString &sPath, CStdString &sError ) {
		// Without the pack manager nothing can be checked, so the answer is false and sError stays
		// as it came. The last argument is what leaves out the group-folder rule.
		return USERPACKMAN != nullptr && USERPACKMAN->IsPackAddable( sPath, sError, false );
	} );

	ScreenHooks &sh = SCREENHOOKS();
	sh.GetCoins = [] { return GAMESTATE ? GAMESTATE->m_iCoins : 0; };
	// Only writes the number. Bookkeeping, the coin sound and the coin counter pulse belong to
	// InsertCoins and do not happen here.
	sh.SetCoins = []( int i ) { if( GAMESTATE ) GAMESTATE->m_iCoins = i; };
	sh.JoinPlayer = []( PlayerNumber pn ) { if( GAMESTATE ) GAMESTATE->JoinPlayer( pn ); };
	sh.IsHumanPlayer = []( PlayerNumber pn ) { return GAMESTATE && GAMESTATE->IsHumanPlayer( pn ); };
	sh.IsEditing = [] { return GAMESTATE && GAMESTATE->m_bEditing; };
	sh.ReloadSongs = []( LoadingWindow *pLW ) {
		if( SONGMAN == nullptr )
			return;
		// The unlock manager has to let go of its songs before Reload frees them, and it looks
		// them up again at the end. Calling ForgetSongs after the reload would leave it holding
		// freed songs in between.
		if( UNLOCKMAN )
			UNLOCKMAN->ForgetSongs();
		SONGMAN->Reload( pLW );
		// The reloaded courses are sorted for the ranking as at start-up.
		SONGMAN->UpdateRankingCourses();
		if( UNLOCKMAN )
			UNLOCKMAN->ReloadSongs();
	};
	// The reload frees what the game state points at: it hands the pointers
	// over as keys and takes the reloaded copies back.
	sh.GetGameStateSongs = []( GameStateSongs &out ) {
		if( GAMESTATE == nullptr )
			return;
		// These are raw pointers, good only until the songs are reloaded. The caller must turn
		// them into keys before that.
		out.pCurSong = GAMESTATE->m_pCurSong;
		out.pPreferredSong = GAMESTATE->m_pPreferredSong;
		out.pCurCourse = GAMESTATE->m_pCurCourse;
		out.pPreferredCourse = GAMESTATE->m_pPreferredCourse;
		// All player slots are copied, joined or not, so that no slot is left pointing at freed
		// steps or trails.
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			out.pCurSteps[p] = GAMESTATE->m_pCurSteps[p];
			out.pCurTrail[p] = GAMESTATE->m_pCurTrail[p];
		}
	};
	sh.SetGameStateSongs = []( const GameStateSongs &in ) {
		if( GAMESTATE == nullptr )
			return;
		// Only what changed is set, so only that is broadcast.
		if( GAMESTATE->m_pCurSong != in.pCurSong )
			GAMESTATE->m_pCurSong.Set( in.pCurSong );
		// The preferred song and course are written by plain assignment, without the comparison
		// and the Set used for the current ones.
		GAMESTATE->m_pPreferredSong = in.pPreferredSong;
		if( GAMESTATE->m_pCurCourse != in.pCurCourse )
			GAMESTATE->m_pCurCourse.Set( in.pCurCourse );
		GAMESTATE->m_pPreferredCourse = in.pPreferredCourse;
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			// The song and course are already in place here, so code that reacts to new steps or a
			// new trail finds the matching song or course current.
			if( GAMESTATE->m_pCurSteps[p] != in.pCurSteps[p] )
				GAMESTATE->m_pCurSteps[p].Set( in.pCurSteps[p] );
			if( GAMESTATE->m_pCurTrail[p] != in.pCurTrail[p] )
				GAMESTATE->m_pCurTrail[p].Set( in.pCurTrail[p] );
		}
	};
	// A course is looked up by its key because a pointer taken before a reload would no longer be
	// valid after it.
	sh.FindCourse = []( const CourseKey &key ) { return key.ToCourse(); };
	sh.CompressAllSteps = [] { if( SONGMAN ) SONGMAN->CompressAllSteps(); };
	sh.MakeText = []( const CStdString &sFontPath ) -> Actor * {
		// The new actor passes to the caller, which gets it as a plain Actor. Text is later
		// changed through SetText below, so the caller need not know the BitmapText type.
		BitmapText *pText = new BitmapText;
		pText->LoadFromFont( sFontPath );
		return pText;
	};
	sh.SetText = []( Actor *pActor, const CStdString &sText ) {
		// The cast gives null for a null actor and for an actor that is not a BitmapText; in both
		// cases the call does nothing.
		if( BitmapText *pText = dynamic_cast<BitmapText *>( pActor ) )
			pText->SetText( sText );
	};
	sh.MakeActor = []( const CStdString &sPath ) { return ActorUtil::MakeActor( RageTextureID( sPath ) ); };
	sh.CollectTextures = []( bool bLog ) {
		if( TEXTUREMAN == nullptr )
			return;
		// Collects before logging, so the diagnostics list what is left after the clean-up.
		TEXTUREMAN->GarbageCollect( SCREEN_CHANGED );
		if( bLog )
			TEXTUREMAN->Diagnostics();
	};
	// Does more than the hook's name says: ResetToStartState also resets the game state and saves
	// the game preferences.
	sh.ApplyCurrentGame = ResetToStartState;
	sh.ApplyGraphicOptions = ApplyGraphicOptions;
	sh.ReloadThemeAndTextures = [] {
		if( THEME )
			THEME->ReloadMetrics();
		if( TEXTUREMAN )
			TEXTUREMAN->ReloadAll();
		// The skins are loaded for a particular game, so this step is skipped until one is set.
		if( NOTESKIN && GAMESTATE && GAMESTATE->m_pCurGame )
			NOTESKIN->LoadSkinsForGame( GAMESTATE->m_pCurGame );
		// The codes are read from the metrics and so come after ReloadMetrics; earlier they would
		// be taken from the old theme values.
		CodeDetector::LoadFromMetrics( "" );
	};
	// Clears the table first and then fills two entries. In the other order the reset would wipe
	// them again.
	ResetOptionsEffects();
	OPTIONSEFFECTS().SwitchGame = SwitchCurrentGame;
	OPTIONSEFFECTS().SaveGamePrefsToDisk = [] { SaveGamePrefsToDisk(); };

	// Lights: the lamps chase the game state's lights beat, the pads stamp
	// their readings with the song beat, and the game state's reset puts
	// the lamps back into the attract mode.
	ih.GetLightsBeat = [] { return GAMESTATE ? GAMESTATE->m_fLightSongBeat : 0.0f; };
	// Read on the pads' own thread.
	ih.GetSongBeat = [] { return GAMESTATE ? GAMESTATE->m_fSongBeatForThreads.load( std::memory_order_relaxed ) : 0.0f; };
	GameStateServices::SetLights( &g_Lights );
	ConnectGameStateReaders( true );

	// ---- The game's life cycle and the profile round trip: the stage seed
	// of random courses, the pads' thread restart, the theme's speeds for
	// the profile check and the shader references a player state gives back.
	SongServices::SetStageSeedFn( [] { return GAMESTATE ? GAMESTATE->m_iStageSeed : 0; } );
	GameStateServices::SetRestartPadsIfAskedFn( [] {
		// exchange reads the request and clears it in one atomic step, so one request causes one
		// restart. A request raised by another thread during the restart is not lost: it stays set
		// for the next call.
		if( HBT && HBT->m_bResetRequested.exchange( false ) )
			HBT->RestartThread();
	} );
	Profile::SetThemeSpeedModsFn( ThemeSpeedModsFn );
	// The player state keeps the shader as an untyped pointer, and the cast back to the display's
	// type happens only here. With no shader or no display there is nothing to release and the
	// call is ignored.
	PlayerState::SetReleaseShaderFn( []( void *pShader ) {
		if( pShader && DISPLAY )
			DISPLAY->ShaderRelease( (RageShaderProgram *) pShader );
	} );
}

void DisconnectEngineSeams()
{
	GraphicsWindow::SetFocusChangedFn( nullptr );
	GraphicsWindow::SetQuitFn( nullptr );
	X11Setup::SetLostConnectionFn( nullptr );
	ScreenEvaluation::SetSaveScreenshotFn( nullptr );
	RoomWheel::SetTextEntryFn( nullptr );
	ThemeManager::SetSystemMessageHook( nullptr );
	ThemeManager::SetSystemMessageNoAnimateHook( nullptr );
	ThemeManager::SetThemeChangedHook( nullptr );
	CurrentGame::SetFn( nullptr );
	SongServices::SetCurrentGameFn( nullptr );
	SongServices::SetPreferredSongGroupFn( nullptr );
	// The getter and the setter are withdrawn together, as they were given.
	SongServices::SetCurrentSongFns( nullptr, nullptr );
	SongServices::SetCurrentStepsTypeFn( nullptr );
	MemoryCardManager::SetRefreshCreditTextFn( nullptr );
	MemoryCardManager::SetIsHumanPlayerFn( nullptr );
	MemoryCardManager::SetSoundPathFn( nullptr );
	GameStateServices::SetMusicClockFn( nullptr );
	Profile::SetCurrentGameNameFn( nullptr );
	Profile::SetCoinCountsFn( nullptr );
	GameStateServices::SetReloadNoteSkinsFn( nullptr );
	// Runs the same helper as the connection with the flag turned round, so the list of flow hooks
	// stays in one place.
	ConnectGameFlowHooks( false );
	ConnectLibraryAndDisplaySeams( false );
	GameSoundManager::SetAnnouncerPathFn( nullptr );
	GameSoundManager::SetDisplayRateFns( nullptr, nullptr );
	ScoreKeeperServices::SetPostToTopScreenFn( nullptr );
	ScoreKeeperServices::SetIncrementToastiesFn( nullptr );
	ScoreKeeperServices::SetReportScoreFn( nullptr );
	// Empties the whole table, including the lights beat and the song beat that the pads' thread
	// reads. Hooks added to it in ConnectEngineSeams need no extra line here.
	INPUTHOOKS() = InputHooks();
	ScreenSelectMusic::SetInputTypeFn( nullptr );
	ScreenUserPacks::SetInputTypeFn( nullptr );
	PackageDownload::SetPackCheckFn( nullptr );
	// Only the pointer is withdrawn; the static object behind it is not destroyed here.
	GameStateServices::SetMemoryCards( nullptr );
	SCREENHOOKS() = ScreenHooks();
	// This also removes the step offset hook that ConnectGameStateReaders put into the table.
	ONLINEHOOKS() = OnlineHooks();
	ResetOptionsEffects();
	// Lights (the input hooks were emptied with the rest above).
	GameStateServices::SetLights( nullptr );
	ConnectGameStateReaders( false );

	// ---- The game's life cycle and the profile round trip (the flow hooks
	// were emptied above).
	SongServices::SetStageSeedFn( nullptr );
	GameStateServices::SetRestartPadsIfAskedFn( nullptr );
	Profile::SetThemeSpeedModsFn( nullptr );
	PlayerState::SetReleaseShaderFn( nullptr );
}

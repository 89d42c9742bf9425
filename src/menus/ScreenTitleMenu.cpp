/*
 * Builds the logo and information texts on top of the select-master menu, and reacts to entered
 * codes and to the coin mode's change message. The constructor first decides whether to redirect;
 * only if not does it reset the game state and subscribe. Init creates the actors, which m_apOwned
 * holds until the destructor deletes them. A switch of theme, announcer or game sets a new screen
 * of the same name, so the logo and texts are built afresh rather than updated in place.
 */
#include "core/global.h"
#include "menus/ScreenTitleMenu.h"
#include "actors/ActorUtil.h"
#include "actors/BitmapText.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "core/ProductInfo.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/UnlockManager.h"
#include "input/InputQueue.h"
#include "input/LightsManager.h"
#include "menus/NoSongsText.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <cmath>

REGISTER_SCREEN_CLASS( ScreenTitleMenu );

ScreenTitleMenu::ScreenTitleMenu( const CStdString &sName ): ScreenSelectMaster( sName )
{
	if( LOG )
		LOG->Trace( "ScreenTitleMenu::ScreenTitleMenu()" );

	// At 3 coins per credit, 2 coins redirect and 3 let the menu open.
	if( GAMESTATE->GetCoinMode() == PrefsManager::COIN_MODE_PAY && GAMESTATE->m_iCoins < PREFSMAN->m_iCoinsPerCredit.Get() )
	{
		LOG->Trace( "Checkpoint 1: back to initial screen." );
		SCREENMAN->SetNewScreen( THEME->GetMetric( "Common", "InitialScreen" ) );
		m_bRedirected = true;
		// Leaves m_sCoinModeMessage empty, which tells the destructor that there is no
		// subscription to end.
		return;
	}

	GAMESTATE->Reset();
	if( LIGHTSMAN )
		LIGHTSMAN->SetLightsMode( LIGHTSMODE_JOINING );
	// Kept as a member because HandleMessage compares with it and the destructor must unsubscribe
	// under the same name.
	m_sCoinModeMessage = PREFSMAN->m_CoinMode.GetName() + "Changed";
	if( MESSAGEMAN )
		MESSAGEMAN->Subscribe( this, m_sCoinModeMessage );
}

ScreenTitleMenu::~ScreenTitleMenu()
{
	if( LOG )
		LOG->Trace( "ScreenTitleMenu::~ScreenTitleMenu()" );
	if( MESSAGEMAN && !m_sCoinModeMessage.empty() )
		MESSAGEMAN->Unsubscribe( this, m_sCoinModeMessage );
	// The actors are children of this screen but owned by this list. Each leaves the child list
	// before it is deleted, so the base destructors meet no dangling pointer.
	for( Actor *p: m_apOwned )
	{
		RemoveChild( p );
		delete p;
	}
}

// Searches the seven steps for the smallest distance and returns the place counted from 1. A scale
// of 1.0 gives 4, and 2.0, outside the table, gives 1. 0.9 lies midway between 1.0 and 0.8; the
// margin of 1e-5 absorbs float rounding, so the tie still gives 5.
int ScreenTitleMenu::GetLifeDifficulty( float fScale )
{
	static const float fScales[] = { 1.6f, 1.4f, 1.2f, 1.0f, 0.8f, 0.6f, 0.4f };
	int iBest = 0;
	for( int i = 1; i < 7; ++i )
		// On equal distance the later place wins.
		if( std::fabs( fScales[i] - fScale ) <= std::fabs( fScales[iBest] - fScale ) + 1e-5f )
			iBest = i;
	return iBest + 1;
}

// With the text "stage", 3 songs give "3 stages max" and 1 gives "1 stage max". Event mode ignores
// both the count and the text.
CStdString ScreenTitleMenu::GetMaxStagesText( int iSongsPerPlay, const CStdString &sStageText, bool bEventMode )
{
	if( bEventMode )
		return "event mode";
	return ssprintf( "%d %s%s max", iSongsPerPlay, sStageText.c_str(), iSongsPerPlay > 1 ? "s" : "" );
}

void ScreenTitleMenu::Init()
{
	ScreenSelectMaster::Init();

	const Game *pGame = GAMESTATE->GetCurrentGame();
	const CStdString sGameName = pGame ? pGame->m_szName : "";
	const CStdString sLogoPath = THEME->GetPath( EC_GRAPHICS, GetName(), sGameName );
	Actor *pLogo = sLogoPath.empty() ? nullptr : ActorUtil::MakeActor( RageTextureID( sLogoPath ) );
	// Reached both when the theme has no such graphic and when no actor could be made from it, so
	// the calls below have an actor to work on.
	if( pLogo == nullptr )
		pLogo = ActorUtil::MakeHiddenPlaceholder();
	// The name is set before the position and On command are applied, as they are looked up by it.
	pLogo->SetName( "Logo" );
	pLogo->SetDrawOrder( -1 );
	m_apOwned.push_back( pLogo );
	AddChild( pLogo );
	ActorUtil::SetXYAndOnCommand( pLogo, GetName(), this );

	CStdString sSongs = ssprintf( "%d songs in %d groups, %d courses", SONGMAN ? SONGMAN->GetNumSongs() : 0,
		SONGMAN ? SONGMAN->GetNumGroups() : 0, SONGMAN ? SONGMAN->GetNumCourses() : 0 );
	if( PREFSMAN->m_bUseUnlockSystem.Get() && UNLOCKMAN )
		sSongs += ssprintf( ", %d unlocks", (int) UNLOCKMAN->GetEntries().size() );
	// An empty library says where songs go instead of counting nothing.
	if( SONGMAN && SONGMAN->GetNumSongs() == 0 )
	{
		// Replaces the whole line, unlock count included; if this text is empty too, the zero
		// counts stay.
		const CStdString sNoSongs = GetNoSongsText( GetName() );
		if( !sNoSongs.empty() )
			sSongs = sNoSongs;
	}
	const CStdString sStageText = THEME->HasMetric( GetName(), "MaxStagesText" ) ? THEME->GetMetric( GetName(), "MaxStagesText" ) : CStdString( "stage" );

	struct TextDef { const char *szName; CStdString sGroup, sFont, sText; };
	const TextDef texts[] = {
		{ "Version", "Common", "normal", PRODUCT_NAME_VER },
		{ "Songs", "Common", "normal", sSongs },
		{ "MaxStages", GetName(), "MaxStages", GetMaxStagesText( PREFSMAN->m_iSongsPerPlay.Get(), sStageText, GAMESTATE->IsEventMode() ) },
		{ "LifeDifficulty", GetName(), "LifeDifficulty", ssprintf( "life difficulty %d", GetLifeDifficulty( PREFSMAN->m_fLifeDifficultyScale.Get() ) ) },
	};
	for( const TextDef &t: texts )
	{
		BitmapText *pText = new BitmapText;
		pText->LoadFromFont( THEME->GetPath( EC_FONTS, t.sGroup, t.sFont ) );
		pText->SetName( t.szName );
		pText->SetText( t.sText );
		m_apOwned.push_back( pText );
		AddChild( pText );
		ActorUtil::SetXYAndOnCommand( pText, GetName(), this );
	}

	SortByDrawOrder();
	if( SOUND )
		SOUND->PlayOnceFromAnnouncer( "title menu game name" );
}

void ScreenTitleMenu::HandleMessage( const CStdString &sMessage )
{
	// After one change message the flag blocks further ones, so the new screen is not set
	// repeatedly. The next first press clears it in Input.
	if( sMessage != m_sCoinModeMessage || m_bCoinModeChangeHandled )
		return;
	LOG->Trace( "Checkpoint 3: handled message %s", sMessage.c_str() );
	SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "CoinModeChangeScreen" ) );
	m_bCoinModeChangeHandled = true;
}

void ScreenTitleMenu::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// Releases and repeats go straight to the menu; they neither clear the flag nor count towards
	// the codes below.
	if( type != IET_FIRST_PRESS )
	{
		ScreenSelectMaster::Input( DeviceI, type, GameI, MenuI, StyleI );
		return;
	}

	m_bCoinModeChangeHandled = false;
	// Such presses are dropped without reaching the menu. The return stands before BeginSnapshot,
	// so no snapshot is left open.
	if( m_In.IsTransitioning() || m_Cancel.IsTransitioning() )
		return;

	// The switch codes and the screen's own see the same presses.
	if( INPUTQUEUE )
		INPUTQUEUE->BeginSnapshot();
	const GameController gc = GameI.controller;
	// All three results are taken before any is acted on, so one switch cannot affect the test for
	// the next.
	const bool bNextTheme = CodeDetector::EnteredCode( gc, CodeDetector::CODE_NEXT_THEME ) || CodeDetector::EnteredCode( gc, CodeDetector::CODE_NEXT_THEME2 );
	const bool bNextAnnouncer = CodeDetector::EnteredCode( gc, CodeDetector::CODE_NEXT_ANNOUNCER ) || CodeDetector::EnteredCode( gc, CodeDetector::CODE_NEXT_ANNOUNCER2 );
	const bool bNextGame = CodeDetector::EnteredCode( gc, CodeDetector::CODE_NEXT_GAME ) || CodeDetector::EnteredCode( gc, CodeDetector::CODE_NEXT_GAME2 );
	if( bNextTheme )
	{
		THEME->NextTheme();
		if( GameStateServices::Flow().ApplyGraphicOptions )
			GameStateServices::Flow().ApplyGraphicOptions();
		SCREENMAN->SystemMessage( "Theme: " + THEME->GetCurThemeName() );
		SCREENMAN->SetNewScreen( GetName() );
		// Every texture nothing holds goes, kept ones too: the old theme's
		// would otherwise stay for the rest of the run when deletion is
		// delayed, since a screen change keeps them then.
		if( TEXTUREMAN )
			TEXTUREMAN->GarbageCollect( DELETE_UNREFERENCED );
	}
	if( bNextAnnouncer )
	{
		if( ANNOUNCER )
		{
			ANNOUNCER->NextAnnouncer();
			const CStdString sName = ANNOUNCER->GetCurrentAnnouncerName();
			SCREENMAN->SystemMessage( "Announcer: " + ( sName.empty() ? CStdString( "(none)" ) : sName ) );
		}
		SCREENMAN->SetNewScreen( GetName() );
	}
	if( bNextGame )
	{
		std::vector<const Game *> aGames;
		if( GAMEMAN )
			GAMEMAN->GetEnabledGames( aGames );
		if( aGames.empty() )
		{
			static bool s_bWarned = false;
			// The static flag outlives the screen, so the warning is logged once per run however
			// often the code is entered.
			if( !s_bWarned )
				LOG->Warn( "No game is enabled; the game is not changed." );
			s_bWarned = true;
		}
		else
		{
			// A current game outside the list goes to the first enabled one.
			auto it = std::find( aGames.begin(), aGames.end(), GAMESTATE->GetCurrentGame() );
			// With games A, B and C enabled, A leads to B and C wraps round to A. The empty list
			// was handled above, so front() is valid.
			const Game *pNext = it == aGames.end() || it + 1 == aGames.end() ? aGames.front() : *( it + 1 );
			GAMESTATE->m_pCurGame = pNext;
			// Takes no argument, so the new game has to be stored in GAMESTATE first.
			ApplyCurrentGame();
			SCREENMAN->SystemMessage( CStdString( "Game: " ) + pNext->m_szName );
			LOG->Trace( "Checkpoint 2: game changing" );
			SCREENMAN->SetNewScreen( GetName() );
		}
	}

	// The menu gets the press even after a switch, and still within the snapshot. BeginSnapshot
	// and EndSnapshot must stay paired, so add no return between them.
	ScreenSelectMaster::Input( DeviceI, type, GameI, MenuI, StyleI );
	if( INPUTQUEUE )
		INPUTQUEUE->EndSnapshot();
}

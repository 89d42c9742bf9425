#ifndef PLAYFIELD_TEST_SUPPORT_H
#define PLAYFIELD_TEST_SUPPORT_H

// The arrow maths' setting: dance on dance-single (columns at -96, -32, 32,
// 96), logical height 480, 120 BPM at visible beat 0, stage seed 1000, and a
// program clock the test sets. Options go on player state 0 (player 1).

#include "core/global.h"
#include "../gamestate/ScoringTestSupport.h"
#include "actors/Actor.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "playfield/ArrowEffects.h"
#include "themes/ScreenDimensions.h"
#include "../support/ScopedDisplay.h"
#include "actors/FontManager.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "themes/CurrentGame.h"
#include "themes/NoteSkinManager.h"
#include <memory>

struct PlayfieldFixture: ScoringFixture
{
	static float &Clock() { static float f = 0; return f; }
	static float ReadClock() { return Clock(); }

	explicit PlayfieldFixture( const std::string &sExtraMetrics = "" ):
		ScoringFixture( "[Common]\nScreenWidth=640\nScreenHeight=480\n" + sExtraMetrics )
	{
		ScreenDimensions::ReloadMetrics();
		Clock() = 0;
		Actor::SetProgramTimeFn( &ReadClock );
		ResetExpandClock();
		m_pGS->m_pCurGame = GameManager::StringToGame( "dance" );
		SetStyle( "single" );
		m_pGS->m_fSongBeat = m_pGS->m_fSongBeatVisible = 0;
		m_pGS->m_fCurBPS = 2;
		m_pGS->m_iStageSeed = 1000;
		ps().m_PlayerNumber = PLAYER_1;
	}
	~PlayfieldFixture() { Actor::SetProgramTimeFn( nullptr ); }

	void SetStyle( const char *szStyle )
	{
		m_pGS->m_pCurStyle.Set( GameManager::GameAndStringToStyle( m_pGS->m_pCurGame, szStyle ) );
	}
	PlayerOptions &po() { return ps().m_CurrentPlayerOptions; }
	// Options from a modifier text, on defaults.
	void Mods( const CStdString &s )
	{
		po().Init();
		po().FromString( s );
	}
	const PlayerState *p() { return &ps(); }
};

// The fixture over the shipped note skins (from the source tree) and the
// recording renderer, with a missing graphic for the theme.
struct NoteSkinFixture: PlayfieldFixture
{
	static const Game *Dance() { return GameManager::StringToGame( "dance" ); }
	ScopedRecordingDisplay m_Display;
	RageTextureManager *m_pOldTextures = TEXTUREMAN;
	FontManager *m_pOldFonts = FONT;
	std::unique_ptr<NoteSkinManager> m_pSkins;

	explicit NoteSkinFixture( const std::string &sExtraMetrics = "" ): PlayfieldFixture( sExtraMetrics )
	{
		Write( "Themes/default/Graphics/_missing.png" );
		FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/NoteSkins", "/NoteSkins" );
		TEXTUREMAN = new RageTextureManager;
		FONT = new FontManager;
		CurrentGame::SetFn( Dance );
		m_pSkins.reset( new NoteSkinManager );
		m_pSkins->LoadSkinsForGame( Dance() );
	}
	~NoteSkinFixture()
	{
		m_pSkins.reset();
		delete FONT;
		FONT = m_pOldFonts;
		delete TEXTUREMAN;
		TEXTUREMAN = m_pOldTextures;
		CurrentGame::SetFn( nullptr );
	}
};

#endif

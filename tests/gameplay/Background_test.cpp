/*
 * Checks which backgrounds, foreground animations and lyrics a song shows at a given moment,
 * without playing music. The fixture writes a small theme, effects and a transition to a test
 * folder, and points the global managers at its own members. A test first sets preferences and
 * adds changes to m_Song, then loads, since loading turns these into layers of timed changes. It
 * then moves the music by writing beat and seconds into GAMESTATE before an Update. Results are
 * read from the layers, the log, the recorded draws and the actors' x, which tells how long an
 * animation has played.
 */
#include "core/global.h"
#include "../actors/ActorFileTestSupport.h"
#include "../support/TestSupport.h"
#include "../support/MovieTestSupport.h"
#include "actors/FontManager.h"
#include "actors/Sprite.h"
#include "display/RageTexture.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gameplay/Background.h"
#include "gameplay/BackgroundImpl.h"
#include "gameplay/Foreground.h"
#include "gameplay/ForegroundB.h"
#include "gameplay/LyricDisplay.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include "themes/ScreenDimensions.h"
#include "charts/NoteTypes.h"
#include "charts/Steps.h"
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <set>

namespace
{
// A 120 BPM song without music, notes from beat 4 to 68, in "/Songs/t/";
// global animation folders, effect files that name themselves, a theme
// with the background's metrics and overlays.
struct BackgroundTest: ActorFileFixture
{
	PrefsManager m_Prefs;
	StatsManager m_Stats;
	ProfileManager m_Profiles;
	std::unique_ptr<GameState> m_pGS;
	Song m_Song;
	LogCapture m_Log;

	BackgroundTest()
	{
		// The managers are set before the GameState is made, and the theme's files are written
		// before the theme is switched to, so that each step finds what the earlier ones provide.
		PREFSMAN = &m_Prefs;
		STATSMAN = &m_Stats;
		PROFILEMAN = &m_Profiles;
		FONT = new FontManager;
		WriteTheme();
		THEME->SwitchThemeAndLanguage( "bg", "english" );
		m_pGS.reset( new GameState );
		GAMESTATE->m_pCurGame = GameManager::GetDefaultGame();
		m_Song.m_Timing.AddBPMSegment( BPMSegment( 0, 120 ) );
		m_Song.m_sSongDir = "/Songs/t/";
		m_Song.m_sGroupName = "g";
		// Beats 4 and 68 bound the automatic backgrounds: steps of 16 from the first give 4, 20,
		// 36 and 52, and 68 is where the still background returns.
		m_Song.m_fFirstBeat = 4;
		m_Song.m_fLastBeat = 68;
		GAMESTATE->m_pCurSong.Set( &m_Song );
		// The root's name equals the effect's, so GetName() on a loaded background tells which
		// effect was chosen. Its x goes from 0 to 100 in 10 s, so x divided by 10 is the number of
		// seconds it has played.
		for( const char *e: { "UpperLeft", "Centered", "StretchNormal" } )
			Write( ssprintf( "BackgroundEffects/%s.xml", e ),
				ssprintf( "<ActorFrame Name='%s' OnCommand='linear,10;x,100'><children><Layer File='@File1'/></children></ActorFrame>", e ) );
		Write( "BackgroundTransitions/CrossFade.xml", "<BackgroundTransition LeavesCommand='linear,1;diffusealpha,0' RootCommand='linear,1'/>" );
		WriteImage( "Songs/t/bg.png", 8, 8 );
		m_Song.m_sBackgroundFile = "bg.png";
	}
	~BackgroundTest() override
	{
		// The GameState goes first, while the manager pointers are still set. Those managers are
		// members of the fixture and die with it, so their pointers are cleared rather than
		// deleted; FONT was made with new and has to be deleted.
		m_pGS.reset();
		SAFE_DELETE( FONT );
		PREFSMAN = nullptr;
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
	}

	void WriteTheme()
	{
		Write( "Themes/bg/metrics.ini",
			"[Common]\nColorP1=1,1,1,1\nColorP2=1,1,1,1\n[Background]\nLeftEdge=0\nTopEdge=0\nRightEdge=640\nBottomEdge=480\nBlinkDangerAll=0\nDangerAllIsOpaque=0\n"
			"BrightnessFadeCommand=\nClampOutputPercent=0\n"
			"[LyricDisplay]\nInCommand=linear,0.2\nOutCommand=linear,0.2\nWipeDimFactor=0.5,0.5,0.5,1\n" );
		for( const char *s: { "danger all", "danger p1", "danger p2", "dead p1", "dead p2" } )
			WriteImage( ssprintf( "Themes/bg/BGAnimations/ScreenGameplay %s/a.png", s ), 8, 8 );
		WriteImage( "Themes/bg/Graphics/Common fallback background.png", 8, 8 );
		// Profiles keep Lua tables, serialised by the theme's own Serialize.
		std::ifstream serialize( TREVALION_SOURCE_DIR "/Themes/default/Scripts/Serialize.lua" );
		Write( "Themes/bg/Scripts/Serialize.lua", std::string( std::istreambuf_iterator<char>( serialize ), {} ) );
		// Ten letters, a to j, share a picture 100 pixels wide, so a lyric is ten pixels wide per
		// letter. Test lyrics keep to these letters.
		Write( "Themes/bg/Fonts/LyricDisplay text.ini", "[common]\nDefaultWidth=10\n[main]\nLine 0=abcdefghij\n" );
		WriteImage( "Themes/bg/Fonts/LyricDisplay text 10x1.png", 100, 10 );
	}

	// A folder holds a single picture, which lets the draw counts treat an animation made from it
	// as one draw.
	void Folders( std::initializer_list<const char *> as )
	{
		for( const char *s: as )
			WriteImage( ssprintf( "BGAnimations/%s/a.png", s ), 8, 8 );
	}

	// Gives a new Background built from m_Song and the preferences as they are now. Changes and
	// preferences have to be in place before the call, and a test that alters them loads again.
	std::unique_ptr<Background> Load()
	{
		std::unique_ptr<Background> p( new Background );
		p->Init();
		p->LoadFromSong( &m_Song );
		return p;
	}
	// Keeps the order in which the layer stores its changes, so comparing the result checks the
	// sorting as well as the beats.
	static std::vector<float> Beats( const BackgroundImpl &bg, int iLayer = 0 )
	{
		std::vector<float> v;
		for( const BackgroundChange &c: bg.GetLayer( iLayer ).m_Changes )
			v.push_back( c.m_fStartBeat );
		return v;
	}
	// Matches the start beat exactly, and gives "?" when no change starts there, so a change that
	// is absent cannot pass for one with an empty name.
	static CStdString File( const BackgroundImpl &bg, float fBeat )
	{
		for( const BackgroundChange &c: bg.GetLayer( 0 ).m_Changes )
			if( c.m_fStartBeat == fBeat )
				return c.m_def.m_sFile1;
		return "?";
	}
	// Sets the music to a beat and updates by the frame delta.
	void At( Background &bg, float fBeat, float fDelta = 1 / 60.f )
	{
		// Beat and seconds are set together because they must agree: at 120 BPM, beat 9 is 4.5 s.
		// The beat may also go backwards, which stands for a seek.
		GAMESTATE->m_fSongBeat = fBeat;
		GAMESTATE->m_fMusicSeconds = m_Song.GetElapsedTimeFromBeat( fBeat );
		bg.Update( fDelta );
	}
};
}

TEST_F( BackgroundTest, NoChangesShowTheStillBackground )
{
	m_Prefs.m_iBackgroundMode.Set( 0 );
	auto pBg = Load();
	BackgroundImpl &bg = pBg->GetImpl();
	// The still background comes in far before the song and again at the last beat. At beat 68 the
	// definition is the same as the one already showing, which is why the message appears there
	// and not at beat 10.
	EXPECT_EQ( Beats( bg ), ( std::vector<float>{ -10000, 68 } ) );
	EXPECT_EQ( File( bg, 68 ), "songbackground" );
	At( *pBg, 10 );
	EXPECT_FALSE( m_Log.Has( "bg didn't actually change.  Ignoring." ) );
	At( *pBg, 68 );
	EXPECT_TRUE( m_Log.Has( "bg didn't actually change.  Ignoring." ) );
}

TEST_F( BackgroundTest, RandomRunsEverySixteenBeatsAndAtMeasureTempoChanges )
{
	Folders( { "a", "b", "c" } );
	// The first tempo change falls on beat 32, the start of a measure of four beats, and adds a
	// background there. The second is at beat 34, inside a measure, and adds none.
	m_Song.m_Timing.AddBPMSegment( BPMSegment( BeatToNoteRow( 32 ), 140 ) );
	m_Song.m_Timing.AddBPMSegment( BPMSegment( BeatToNoteRow( 34 ), 120 ) );
	auto pBg = Load();
	BackgroundImpl &bg = pBg->GetImpl();
	EXPECT_EQ( Beats( bg ), ( std::vector<float>{ -10000, 4, 20, 32, 36, 52, 68 } ) );
	std::set<CStdString> names = { File( bg, 4 ), File( bg, 20 ), File( bg, 36 ) };
	EXPECT_EQ( names.size(), 3u );
	// Three files are dealt in turn, so the fourth regular start, 52, has the first file again.
	// Beat 32 sharing its file with beat 20 fits a deal that serves the four regular starts first
	// and gives the tempo change the fifth turn, which is the second file.
	EXPECT_EQ( File( bg, 52 ), File( bg, 4 ) );
	EXPECT_EQ( File( bg, 32 ), File( bg, 20 ) );
}

TEST_F( BackgroundTest, NumBackgroundsLimitsThePool )
{
	Folders( { "a", "b", "c", "d", "e" } );
	m_Prefs.m_iNumBackgrounds.Set( 2 );
	auto pBg = Load();
	std::set<CStdString> names;
	// The still background opens and closes the list without coming from the random pool, so it is
	// left out of the count.
	for( const BackgroundChange &c: pBg->GetImpl().GetLayer( 0 ).m_Changes )
		if( c.m_def.m_sFile1 != "songbackground" )
			names.insert( c.m_def.m_sFile1 );
	EXPECT_EQ( names.size(), 2u );
}

TEST_F( BackgroundTest, StillBackgroundGoesFirstUnlessAChangeStartsBeforeZero )
{
	Folders( { "a" } );
	for( float fFirst: { 0.0f, -1.0f } )
	{
		// m_Song outlives the loop's turns, so the change from the turn before has to be removed
		// first.
		m_Song.GetBackgroundChanges( BACKGROUND_LAYER_1 ).clear();
		m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( fFirst, "a" ) );
		auto pBg = Load();
		// A change at 0 still leaves the time before the song uncovered, so the still background
		// is put at -10000. A change at -1 already covers the start and stays alone.
		const std::vector<float> expected = fFirst == 0 ? std::vector<float>{ -10000, 0 } : std::vector<float>{ -1 };
		EXPECT_EQ( Beats( pBg->GetImpl() ), expected ) << fFirst;
	}
}

TEST_F( BackgroundTest, RandomChangesBecomeRunsThatEnd )
{
	Folders( { "a" } );
	// A random change repeats every 16 beats until the next change or the song's last beat. From
	// 32 that gives 32 and 48, as 64 belongs to "a"; from 40 it gives 40 and 56, as 72 lies past
	// 68. No still background is added at 68 when the song has changes of its own.
	const struct { std::vector<BackgroundChange> changes; std::vector<float> beats; } cases[] = {
		{ { BackgroundChange( 32, "-random-" ), BackgroundChange( 64, "a" ) }, { -10000, 32, 48, 64 } },
		{ { BackgroundChange( 40, "-random-" ) }, { -10000, 40, 56 } },
	};
	for( const auto &c: cases )
	{
		m_Song.GetBackgroundChanges( BACKGROUND_LAYER_1 ).clear();
		for( const BackgroundChange &ch: c.changes )
			m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, ch );
		auto pBg = Load();
		EXPECT_EQ( Beats( pBg->GetImpl() ), c.beats );
	}
	// Beats from a song file at the ends of float range: clipped, finite.
	m_Song.GetBackgroundChanges( BACKGROUND_LAYER_1 ).clear();
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( -1e30f, "-random-" ) );
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 1e30f, "a" ) );
	auto pBg = Load();
	const std::vector<float> v = Beats( pBg->GetImpl() );
	EXPECT_EQ( v.front(), -10000 );
	// Steps of 16 from -10000 up to beat 68 make 630 starts, so the limit leaves room for a
	// clipped run and fails for one that follows the float range.
	EXPECT_LT( v.size(), 1000u );
	EXPECT_EQ( v.back(), 1e30f );
}

TEST_F( BackgroundTest, SongFilesResolveFolderBeforeMovieBeforePicture )
{
	Write( "Songs/t/x/default.xml", "<Actor/>" );
	Write( "Songs/t/x.avi", "" );
	WriteImage( "Songs/t/x.png", 8, 8 );
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 8, "x" ) );
	// The effect tells which file won. With all three present the folder is taken and gets
	// UpperLeft; the folder is then deleted, and the second turn expects the movie, with
	// StretchNormal, although the picture is there too.
	for( const char *szEffect: { "UpperLeft", "StretchNormal" } )
	{
		auto pBg = Load();
		const auto &loaded = pBg->GetImpl().GetLayer( 0 ).m_mapLoaded;
		// Loaded backgrounds are found by the definition as the song wrote it, so the key holds
		// the bare name "x" and not the path it was resolved to.
		BackgroundDef def;
		def.m_sFile1 = "x";
		ASSERT_TRUE( loaded.count( def ) );
		EXPECT_EQ( loaded.at( def )->GetName(), szEffect );
		std::filesystem::remove_all( m_Root.HostPath( "Songs/t/x" ) );
		// The folder was deleted on the host, behind the file manager's back. Without the flush,
		// the next load could still find it in the cached listing.
		FILEMAN->FlushDirCache();
	}
}

TEST_F( BackgroundTest, BrokenDefinitionsAreWarnedAndSkipped )
{
	m_Prefs.m_iBackgroundMode.Set( 0 );
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 8, "missing" ) );
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_2, BackgroundChange( 8, "missing" ) );
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 16, "bg.png", "", 1, "Foo" ) );
	Write( "Songs/t/noise.wav", "" );
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 24, "noise.wav" ) );
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 32, "" ) );
	// No background mode has the number 7; loading is expected to report it once and carry on with
	// the song's own changes.
	m_Prefs.m_iBackgroundMode.Set( 7 );
	auto pBg = Load();
	BackgroundImpl &bg = pBg->GetImpl();
	// Layer 0: the missing file, the sound and the nameless change show the still background.
	EXPECT_EQ( Beats( bg ), ( std::vector<float>{ -10000, 8, 16, 24, 32 } ) );
	EXPECT_EQ( File( bg, 8 ), "songbackground" );
	EXPECT_EQ( File( bg, 24 ), "songbackground" );
	EXPECT_EQ( File( bg, 32 ), "songbackground" );
	EXPECT_EQ( m_Log.Count( "Invalid BackgroundMode: 7" ), 1 );
	EXPECT_TRUE( m_Log.Has( "BackgroundEffect 'Foo' is missing." ) );
	EXPECT_TRUE( m_Log.Has( "Unknown file extension: '.wav'" ) );
	EXPECT_FALSE( m_Log.Has( "A BGChange has an empty name!" ) );
	BackgroundDef foo;
	foo.m_sFile1 = "bg.png";
	// The key keeps the effect the song asked for, "Foo", though the background was built with the
	// Centered effect in its place.
	foo.m_sEffect = "Foo";
	EXPECT_EQ( bg.GetLayer( 0 ).m_mapLoaded.at( foo )->GetName(), "Centered" );

	// Layer 1 keeps the change; reaching it leaves the old animation.
	ASSERT_EQ( Beats( bg, 1 ), ( std::vector<float>{ 8 } ) );
	// Layer 1 has no still background to fall back on, so its broken change is noticed only when
	// the music reaches it. Nothing was showing on the layer before, so its current background
	// stays null.
	At( *pBg, 9 );
	EXPECT_TRUE( m_Log.Has( "Tried to switch to a background that was never loaded" ) );
	EXPECT_TRUE( m_Log.Has( "<BackgroundDef File1=\"missing\"" ) );
	EXPECT_EQ( bg.GetLayer( 1 ).m_pCurrent, nullptr );
}

TEST_F( BackgroundTest, ZeroBrightnessLoadsAndDrawsNothing )
{
	Folders( { "a" } );
	m_Prefs.m_fBGBrightness.Set( 0 );
	auto pBg = Load();
	EXPECT_TRUE( pBg->GetImpl().GetLayer( 0 ).m_mapLoaded.empty() );
	At( *pBg, 10 );
	// Clears what was recorded so far, so that the check sees the draws of this one call.
	m_Display->Clear();
	pBg->Draw();
	EXPECT_TRUE( m_Display->Draws().empty() );
}

TEST_F( BackgroundTest, ChangesFollowMusicTimeWithTransitions )
{
	Folders( { "a", "b" } );
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 0, "a" ) );
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 8, "b", "", 1, "", "CrossFade" ) );
	// The effect moves x by 10 a second. Half a second of music gives 5 at rate 1; at rate 2 it
	// lasts a quarter of a second of real time and gives 2.5, unless the preference lets the rate
	// speed up the animations too, which brings back 5.
	const struct { float fRate; bool bRateAffects; float fX; } cases[] = { { 1, false, 5 }, { 2, false, 2.5f }, { 2, true, 5 } };
	for( const auto &c: cases )
	{
		GAMESTATE->m_SongOptions.m_fMusicRate = c.fRate;
		m_Prefs.m_bRateModsAffectFGChanges.Set( c.bRateAffects );
		auto pBg = Load();
		BackgroundImpl &bg = pBg->GetImpl();
		At( *pBg, 1 );
		Actor *pOld = bg.GetLayer( 0 ).m_pCurrent;
		ASSERT_NE( pOld, nullptr );
		// The first update after beat 8 comes at beat 9: 0.5 s late.
		At( *pBg, 9 );
		// This is a reference, so the checks after later calls to At read the layer as it is then.
		const BackgroundImpl::LayerState &layer = bg.GetLayer( 0 );
		ASSERT_NE( layer.m_pCurrent, pOld );
		EXPECT_EQ( layer.m_pFading, pOld );
		EXPECT_NEAR( layer.m_pCurrent->GetX(), c.fX, 1e-3 ) << c.fRate << c.bRateAffects;
		// The old one fades for its root tween (1 s) plus what "On" left of its own.
		EXPECT_GT( layer.m_fFadeSecondsLeft, 0 );
		// Beat 40 is 15.5 s of music after beat 9, while the frame delta passed in is 1/60 s. A
		// fade counted off by that delta would still be running here.
		At( *pBg, 40 );
		EXPECT_EQ( layer.m_pFading, nullptr );
		// Going back replays the earlier change.
		At( *pBg, 2 );
		// The same actor comes back rather than a new one, because loaded backgrounds stay with
		// the layer. It starts over: beat 2 is 1 s after its change, twice the half second behind
		// fX.
		EXPECT_EQ( layer.m_pCurrent, pOld );
		EXPECT_NEAR( pOld->GetX(), 2 * c.fX, 1e-3 ); // 1 s after beat 0
	}
}

TEST_F( BackgroundTest, BrokenTransitionIsSkippedWithItsName )
{
	// Has a LeavesCommand but no RootCommand, which a transition needs. The broken file is dropped
	// by itself, and CrossFade from the same folder still loads.
	Write( "BackgroundTransitions/Broken.xml", "<BackgroundTransition LeavesCommand='linear,1'/>" );
	auto pBg = Load();
	EXPECT_TRUE( m_Log.Has( "Broken.xml" ) );
	EXPECT_TRUE( m_Log.Has( "The RootCommand doesn't exist!" ) );
	EXPECT_EQ( pBg->GetImpl().GetTransitions().count( "Broken" ), 0u );
	EXPECT_EQ( pBg->GetImpl().GetTransitions().count( "CrossFade" ), 1u );
}

TEST_F( BackgroundTest, BrightnessFollowsCoverAndPlayers )
{
	// The numbers fit half-transparent black combined with half-transparent mid grey: alpha is 1 -
	// 0.5 * 0.5 = 0.75, and red is 0.5 * 0.5 / 0.75 = 1/3. With nothing to darken, alpha is 0, and
	// red has to come out as 0 and not as a division by zero.
	EXPECT_EQ( BrightnessOverlay::GetDarkeningColor( 0.5f, 0.5f ).a, 0.75f );
	EXPECT_NEAR( BrightnessOverlay::GetDarkeningColor( 0.5f, 0.5f ).r, 1 / 3.f, 1e-6 );
	EXPECT_EQ( BrightnessOverlay::GetDarkeningColor( 1, 0 ).a, 0 );
	EXPECT_EQ( BrightnessOverlay::GetDarkeningColor( 1, 0 ).r, 0 );

	Steps *pSteps = new Steps;
	pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	pSteps->SetDifficulty( DIFFICULTY_MEDIUM );
	m_Song.AddSteps( pSteps );
	auto pBg = Load();
	BrightnessOverlay &o = pBg->GetImpl().GetBrightnessOverlay();
	// Applies the brightness at once, without an Update, and reads one corner of each player's
	// quad.
	const auto Alphas = [&]() {
		o.SetActualBrightness();
		return std::vector<float>{ o.GetQuad( 0 ).GetCurrentState().diffuse[0].a, o.GetQuad( 1 ).GetCurrentState().diffuse[0].a };
	};
	for( int p = 0; p < 2; ++p )
		GAMESTATE->m_bSideIsJoined[p] = true;
	GAMESTATE->m_pPlayerState[1]->m_PlayerOptions.m_fCover = 0.5f;
	std::vector<float> v = Alphas();
	// The alpha is 1 - brightness * (1 - cover). With a brightness of 0.8, no cover gives 0.2 and
	// a cover of 0.5 gives 1 - 0.8 * 0.5 = 0.6.
	EXPECT_NEAR( v[0], 0.2f, 1e-5 );
	EXPECT_NEAR( v[1], 0.6f, 1e-5 );
	GAMESTATE->m_bSideIsJoined[1] = false;
	GAMESTATE->m_pPlayerState[0]->m_PlayerOptions.m_fCover = 0.3f;
	v = Alphas();
	// With player 2 gone, both halves follow player 1: 1 - 0.8 * 0.7 = 0.44.
	EXPECT_NEAR( v[0], 0.44f, 1e-5 );
	EXPECT_NEAR( v[1], 0.44f, 1e-5 );
	pSteps->SetDifficulty( DIFFICULTY_BEGINNER );
	GAMESTATE->m_bSideIsJoined[1] = true;
	GAMESTATE->m_pPlayerState[0]->m_PlayerOptions.m_fCover = 0;
	v = Alphas();
	// Beginner steps raise the brightness to 1, so player 1 without cover has no darkening at all,
	// and player 2's cover of 0.5 alone gives 0.5.
	EXPECT_NEAR( v[0], 0, 1e-5 );
	EXPECT_NEAR( v[1], 0.5f, 1e-5 );

	// Each frame follows the cover only while play runs, whichever screen
	// plays the song (the sixteen-pad screen, the jukebox, the editor).
	GAMESTATE->m_pPlayerState[1]->m_PlayerOptions.m_fCover = 0;
	// The stopped case has to come first: it expects the 0.5 left from the last call above,
	// although the cover is now 0. The running case then takes the new cover and overwrites that
	// value.
	for( const bool bRunning: { false, true } )
	{
		GAMESTATE->m_bPastHereWeGo = bRunning;
		o.Update( 0 );
		EXPECT_NEAR( o.GetQuad( 1 ).GetCurrentState().diffuse[0].a, bRunning ? 0 : 0.5f, 1e-5 ) << bRunning;
	}
	GAMESTATE->m_bPastHereWeGo = false;
}

TEST_F( BackgroundTest, DangerOverlaysFollowHealthAndFailType )
{
	auto pBg = Load();
	BackgroundImpl &bg = pBg->GetImpl();
	for( int p = 0; p < 2; ++p )
	{
		GAMESTATE->m_bSideIsJoined[p] = true;
		GAMESTATE->m_pPlayerState[p]->m_HealthState = HEALTH_DANGER;
	}
	// Needs both joined players in danger. The steps below take away one condition at a time: life
	// already exhausted, the preference, the fail type.
	EXPECT_TRUE( bg.IsDangerAllVisible() );
	STATSMAN->m_CurStageStats.m_player[0].bLifeExhausted = STATSMAN->m_CurStageStats.m_player[1].bLifeExhausted = true;
	EXPECT_FALSE( bg.IsDangerAllVisible() );
	STATSMAN->m_CurStageStats.m_player[0].bLifeExhausted = STATSMAN->m_CurStageStats.m_player[1].bLifeExhausted = false;
	m_Prefs.m_bShowDanger.Set( false );
	EXPECT_FALSE( bg.IsDangerAllVisible() );
	EXPECT_FALSE( BackgroundImpl::IsDangerPlayerVisible( PLAYER_1 ) );
	GAMESTATE->m_pPlayerState[0]->m_HealthState = HEALTH_DEAD;
	// The preference hides the danger overlays but not the dead one, which depends on the player's
	// health and on failing being turned on.
	EXPECT_TRUE( BackgroundImpl::IsDeadPlayerVisible( PLAYER_1 ) );
	m_Prefs.m_bShowDanger.Set( true );
	GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_OFF;
	EXPECT_FALSE( bg.IsDangerAllVisible() );
	EXPECT_FALSE( BackgroundImpl::IsDeadPlayerVisible( PLAYER_1 ) );
}

namespace
{
// The clock hook takes a plain function, which cannot carry a value of its own, so the time it
// returns is kept here for the test to set.
float g_fProgramTime = 0;
float ProgramTime() { return g_fProgramTime; }
}

// "danger all" covers the song's animations when the theme says it is
// opaque, and blinks in the first half of each second when told to.
TEST_F( BackgroundTest, DangerAllCanBeOpaqueAndBlink )
{
	Folders( { "a" } );
	auto pBg = Load();
	BackgroundImpl &bg = pBg->GetImpl();
	At( *pBg, 10 );
	for( int p = 0; p < 2; ++p )
	{
		GAMESTATE->m_bSideIsJoined[p] = true;
		GAMESTATE->m_pPlayerState[p]->m_HealthState = HEALTH_DANGER;
	}
	// Draws one frame and counts its draws alone. The comparisons below use differences between
	// such counts, so the number of border draws does not matter.
	const auto NumDraws = [&] { m_Display->Clear(); pBg->Draw(); return m_Display->Draws().size(); };
	const size_t iBoth = NumDraws();
	// Alone, the overlay is one picture.
	GAMESTATE->m_pPlayerState[1]->m_HealthState = HEALTH_ALIVE;
	const size_t iWithoutDangerAll = NumDraws();
	GAMESTATE->m_pPlayerState[1]->m_HealthState = HEALTH_DANGER;
	EXPECT_EQ( iBoth, iWithoutDangerAll + 2 ) << "danger all and P2's danger on top of the rest";

	const auto SetMetrics = [&]( const char *szBlink, const char *szOpaque ) {
		CStdString s = ssprintf( "BlinkDangerAll=%s\nDangerAllIsOpaque=%s\n", szBlink, szOpaque );
		std::ifstream f( m_Root.HostPath( "Themes/bg/metrics.ini" ) );
		std::string sIni( ( std::istreambuf_iterator<char>( f ) ), {} );
		// Takes out whichever value each key has now, so that the lines inserted below do not
		// leave the key in the section twice.
		for( const char *sz: { "BlinkDangerAll=0\n", "BlinkDangerAll=1\n", "DangerAllIsOpaque=0\n", "DangerAllIsOpaque=1\n" } )
			if( sIni.find( sz ) != std::string::npos )
				sIni.erase( sIni.find( sz ), strlen( sz ) );
		// The offset of 13 is the length of "[Background]" and its line end, which puts the new
		// lines directly under the section header.
		sIni.insert( sIni.find( "[Background]\n" ) + 13, s );
		Write( "Themes/bg/metrics.ini", sIni );
		THEME->ReloadMetrics();
	};
	SetMetrics( "0", "1" );
	EXPECT_EQ( NumDraws(), iBoth - 3 ) << "the song's layer and both players' overlays hidden; danger all and the borders stay";

	SetMetrics( "1", "0" );
	Actor::SetProgramTimeFn( &ProgramTime );
	// The fraction of the second decides: 7.4 counts as 0.4 and shows, while 0.5 itself already
	// belongs to the hidden half.
	const struct { float fTime; bool bShown; } blink[] = { { 0.f, true }, { 0.25f, true }, { 0.5f, false }, { 0.99f, false }, { 7.4f, true } };
	for( const auto &c: blink )
	{
		g_fProgramTime = c.fTime;
		EXPECT_EQ( bg.IsDangerAllVisible(), c.bShown ) << c.fTime;
	}
	g_fProgramTime = 0.75f;
	EXPECT_EQ( NumDraws(), iWithoutDangerAll + 1 ) << "blinked off: the song's animations and both players' overlays";
	// The hook is shared by all actors and outlasts this test, so it has to be taken out again.
	Actor::SetProgramTimeFn( nullptr );
}

namespace
{
// Adds one animation at beat 8 to both the foreground list and the second background list, so one
// song serves both classes. The animation moves x by 50 a second for 2 s. The At declared here
// hides the fixture's At for a Background.
struct ForegroundTest: BackgroundTest
{
	ForegroundTest()
	{
		Write( "Songs/t/fg.xml", "<Actor OnCommand='linear,2;x,100'/>" );
		BackgroundChange c( 8, "fg.xml" );
		m_Song.AddForegroundChange( c );
		m_Song.AddBetterBackgroundChange( c );
	}
	void At( Foreground &fg, float fBeat, float fDelta = 1 / 60.f )
	{
		GAMESTATE->m_fSongBeat = fBeat;
		GAMESTATE->m_fMusicSeconds = m_Song.GetElapsedTimeFromBeat( fBeat );
		fg.Update( fDelta );
	}
};
}

TEST_F( ForegroundTest, AnimationsShowFromTheirBeatUntilTheirTweensEnd )
{
	Foreground fg;
	ForegroundB fgb;
	fg.LoadFromSong( &m_Song );
	fgb.LoadFromSong( &m_Song );
	ASSERT_EQ( fg.GetAnimations().size(), 1u );
	// The tween lasts 2 s, which is four beats at 120 BPM, so it ends at 8 + 4 = 12.
	EXPECT_FLOAT_EQ( fg.GetAnimations()[0].m_fStopBeat, 12 );
	Actor *p = fg.GetAnimations()[0].m_pActor, *pb = fgb.GetAnimations()[0].m_pActor;
	At( fg, 7 );
	At( fgb, 7 );
	EXPECT_FALSE( p->GetVisible() );
	At( fg, 9 );
	At( fgb, 9 );
	EXPECT_TRUE( p->GetVisible() );
	EXPECT_NEAR( p->GetX(), 25, 1e-3 ); // 0.5 s of 2
	At( fg, 12.5f );
	At( fgb, 12.5f );
	EXPECT_FALSE( p->GetVisible() );
	// Past the stop beat the plain foreground hides its animation and marks it finished.
	// ForegroundB leaves its own visible, even at beat 60, long after the tween is over.
	EXPECT_TRUE( fg.GetAnimations()[0].m_bFinished );
	EXPECT_TRUE( pb->GetVisible() );
	At( fgb, 60 );
	EXPECT_TRUE( pb->GetVisible() );

	// Loading again replaces the list.
	fg.LoadFromSong( &m_Song );
	EXPECT_EQ( fg.GetAnimations().size(), 1u );
	// The children are counted too, since an old actor left in the frame would go on being drawn
	// beside the new one.
	EXPECT_EQ( fg.GetChildren().size(), 1u );
}

TEST_F( ForegroundTest, RateAndPauseSetTheStep )
{
	// Beat 8 to beat 9 is 0.5 s of music. At rate 1.5 the animation gets 0.5 / 1.5 s, so x is 25 /
	// 1.5. While paused it advances by the frame delta instead, and 0.25 s at 50 a second is 12.5.
	const struct { float fRate; bool bPaused; float fX; } cases[] = { { 1.5f, false, 25 / 1.5f }, { 1, true, 0.25f * 50 } };
	for( const auto &c: cases )
	{
		GAMESTATE->m_SongOptions.m_fMusicRate = c.fRate;
		Foreground fg;
		fg.LoadFromSong( &m_Song );
		At( fg, 8 );
		GAMESTATE->m_bPaused = c.bPaused;
		At( fg, 9, 0.25f );
		GAMESTATE->m_bPaused = false;
		EXPECT_NEAR( fg.GetAnimations()[0].m_pActor->GetX(), c.fX, 1e-3 ) << c.fRate;
	}
}

TEST_F( BackgroundTest, LyricsWipeOverTheirLine )
{
	const auto AddLine = [&]( float f ) { LyricSegment s; s.m_fStartTime = f; s.m_sLyric = "abc"; s.m_Color = RageColor( 1, 1, 1, 1 ); m_Song.AddLyricSegment( s ); };
	AddLine( 10 );
	AddLine( 11.5f );
	AddLine( 20 );
	LyricDisplay ld;
	const auto Frame = [&]( float fSeconds ) { GAMESTATE->m_fMusicSeconds = fSeconds; ld.Update( 0 ); };
	Frame( 9.7f );
	EXPECT_EQ( ld.GetNextLine(), 0 );
	Frame( 9.8f ); // 0.2 s early
	EXPECT_EQ( ld.GetNextLine(), 1 );
	const BitmapText &t = ld.GetText( 1 );
	ASSERT_EQ( t.GetNumTweens(), 4 );
	// Lines start at 10 and 11.5 s. Of the 1.5 s between them, 0.2 s goes to the in command and
	// 0.2 s to the out command, which leaves 1.1 s: three quarters, 0.825, for this tween and one
	// quarter, 0.275, for the next.
	EXPECT_NEAR( t.GetTweenInfo( 1 ).fTweenTime, 0.825f, 1e-5 );
	EXPECT_NEAR( t.GetTweenInfo( 2 ).fTweenTime, 0.275f, 1e-5 );
	Frame( 11.4f );
	EXPECT_EQ( ld.GetNextLine(), 2 );
	EXPECT_NEAR( t.GetTweenInfo( 1 ).fTweenTime, 0.75f * 3, 1e-5 ); // 8.5 s: clamped to 3
	GAMESTATE->m_SongOptions.m_fMusicRate = 1.5f;
	Frame( 5 ); // a seek back
	Frame( 11.4f );
	Frame( 11.4f );
	// The clamp to 3 s comes before the division by the rate: 0.75 * 3 / 1.5 = 1.5. Dividing first
	// would leave more than 3 s to clamp and give 2.25 again.
	EXPECT_NEAR( t.GetTweenInfo( 1 ).fTweenTime, 1.5f, 1e-5 );
}

// A line wider than the screen is squeezed to fit with a pixel to spare.
TEST_F( BackgroundTest, LyricsTooWideAreZoomedToTheScreen )
{
	LyricSegment s;
	s.m_fStartTime = 1;
	s.m_sLyric = std::string( 100, 'a' ); // 1000 pixels of a 10-pixel font
	s.m_Color = RageColor( 1, 1, 1, 1 );
	m_Song.AddLyricSegment( s );
	LyricDisplay ld;
	GAMESTATE->m_fMusicSeconds = 1;
	ld.Update( 0 );
	BitmapText &t = const_cast<BitmapText &>( ld.GetText( 0 ) );
	EXPECT_NEAR( t.GetZoomX(), ScreenDimensions::GetScreenWidth() / ( t.GetUnzoomedWidth() + 1 ), 1e-5 );
	EXPECT_LT( t.GetZoomX(), 1 );
}

namespace
{
// Searches depth first and returns the first sprite that has a texture, since an effect wraps its
// picture or movie in frames. Gives null when there is none, and also for a null actor, because
// the casts then fail.
const Sprite *FindSprite( const Actor *p )
{
	if( const Sprite *pSprite = dynamic_cast<const Sprite *>( p ) )
		if( pSprite->GetTexture() )
			return pSprite;
	if( const ActorFrame *pFrame = dynamic_cast<const ActorFrame *>( p ) )
		for( const Actor *pChild: pFrame->GetChildren() )
			if( const Sprite *pFound = FindSprite( pChild ) )
				return pFound;
	return nullptr;
}
}

// A song's movie plays on music time divided by the rate, and stops with
// the music: 10 frames a second from its change at beat 4 (2.0 s).
TEST_F( BackgroundTest, MoviesFollowTheMusic )
{
	using namespace MovieTestSupport;
	if( !HaveFFMpeg() )
		GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps)";
	// Decoding in the update itself makes the frame on show depend on the music time alone and not
	// on how far a thread has got.
	m_Prefs.m_bThreadedMovieDecode.Set( false );
	MakeMovie( m_Root.HostPath( "Songs/t/clip.avi" ), 64, 64, 8, 10, "-c:v mpeg4 -q:v 2 -pix_fmt yuv420p" );
	FILEMAN->FlushDirCache();
	m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 4, "clip.avi" ) );
	// Both cases land on the same frame. At rate 1, 2.35 s is 0.35 s after the change; at rate 2,
	// 0.7 s of music is halved to 0.35 s. At ten frames a second that is frame 3, counted from 0,
	// and so COLORS[3].
	const struct { float fRate, fSeconds; } cases[] = { { 1, 2.35f }, { 2, 2.7f } };
	for( const auto &c: cases )
	{
		GAMESTATE->m_SongOptions.m_fMusicRate = c.fRate;
		auto pBg = Load();
		const BackgroundImpl &bg = pBg->GetImpl();
		// Starts before the change at 2.0 s and moves in steps of a hundredth, as a running song
		// would. The factor 2 turns seconds into beats at 120 BPM.
		for( float f = 1.9f; f < c.fSeconds; f += 0.01f )
			At( *pBg, std::min( f, c.fSeconds ) * 2 );
		At( *pBg, c.fSeconds * 2 );
		const Sprite *pSprite = FindSprite( bg.GetLayer( 0 ).m_pCurrent );
		ASSERT_NE( pSprite, nullptr ) << c.fRate;
		const RageTexture *pTex = pSprite->GetTexture();
		const RageDisplay_Recording::Texture *pRec = m_Display->GetTexture( pTex->GetTextureHandle() );
		ASSERT_NE( pRec, nullptr );
		ASSERT_TRUE( pRec->pLastUpload ) << c.fRate;
		const RageSurfaceColor shown = ShownColor( *pRec, pTex->GetImageWidth(), pTex->GetImageHeight() );
		EXPECT_TRUE( NearColor( shown, COLORS[3] ) ) << "rate " << c.fRate << ": " << int( shown.r ) << "," << int( shown.g ) << "," << int( shown.b );

		// The music stopped: the same reading again uploads nothing new.
		const int iUploads = pRec->iNumUploads;
		// Twenty updates of 1/60 s add up to a third of a second, over three movie frames, so a
		// movie driven by the frame delta would upload again here.
		for( int i = 0; i < 20; ++i )
			At( *pBg, c.fSeconds * 2 );
		EXPECT_EQ( pRec->iNumUploads, iUploads ) << c.fRate;
	}
}

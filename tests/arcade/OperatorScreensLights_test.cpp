/*
 * Drives the display centering screen and the play lights screen, and checks what they leave in
 * preferences, the display matrix and the trace of light messages. Centering tests send device
 * events through OperatorHarness and read back four values in PREFSMAN. Lights tests build a song
 * and its charts, show the screen, then set the song beat in GAMESTATE and call UpdateLights,
 * whose trace collects in a static list. Song, style and preference have to be set before the
 * screen is shown, unless LoadLights is called again. The last test instead runs a tool and
 * matches its printed blinks to the chart's notes.
 */
#include "core/global.h"
#include "OperatorScreensSupport.h"
#include "arcade/ScreenCenterImage.h"
#include "arcade/ScreenPlayLights.h"
#include "charts/GameManager.h"
#include "charts/NoteDataUtil.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/Preference.h"
#include "config/PrefsManager.h"
#include "display/RageDisplay.h"
#include "songs/Song.h"
#include "files/RageFileManager.h"
#include <cstring>
#include <map>
#include <sstream>

namespace
{
struct CenterImage: public ::testing::Test
{
	// The metric goes in with the harness, in the initializer list, so it is in force by the time
	// the body shows the screen.
	explicit CenterImage( bool bAllowResize = true ):
		o( { bAllowResize ? "ScreenCenterImage::AllowResize=1" : "ScreenCenterImage::AllowResize=0" } )
	{
		h.Show( "ScreenCenterImage", 60 );
	}
	OperatorHarness o;
	// Refers into o and therefore has to stay declared after it.
	MenuHarness &h = o.h;

	static int Pref( int i )
	{
		// This order, x, y, added width, added height, is the one the vectors compared with
		// Prefs() use.
		const Preference<int> *ap[] = { &PREFSMAN->m_iCenterImageTranslateX, &PREFSMAN->m_iCenterImageTranslateY,
			&PREFSMAN->m_iCenterImageAddWidth, &PREFSMAN->m_iCenterImageAddHeight };
		return ap[i]->Get();
	}
	static std::vector<int> Prefs() { return { Pref( 0 ), Pref( 1 ), Pref( 2 ), Pref( 3 ) }; }
	// A menu button of P1 on its key, at an input level.
	static void Menu( MenuButton mb, InputEventType type, float fLevel )
	{
		// Send goes to the mapper and the screen but not through INPUTFILTER, so the filter makes
		// no repeats from this and one call is one event. A level of -1 stands for a key without
		// analog level and moves by steps; a positive level sets a speed.
		DeviceInput di = OperatorHarness::KeyFor( PLAYER_1, mb );
		di.level = fLevel;
		OperatorHarness::Send( di, type );
	}
	static bool DisplayCentredAt( int x, int y, int w, int hgt )
	{
		// Comparing bytes is exact enough here, because both matrices should come from the same
		// calculation with the same four numbers.
		const RageMatrix want = DISPLAY->GetCenteringMatrix( (float) x, (float) y, (float) w, (float) hgt );
		return memcmp( &want, DISPLAY->GetCurrentCenteringMatrix(), sizeof( want ) ) == 0;
	}
};
// TEST_F constructs its fixture without arguments, so the variant without resizing needs a type of
// its own.
struct CenterImageFixed: CenterImage
{
	CenterImageFixed(): CenterImage( false ) {}
};
}

TEST_F( CenterImage, ALevelSetsASpeedThatMovesEveryFrame )
{
	Menu( MENU_BUTTON_RIGHT, IET_FIRST_PRESS, 1.0f );
	// Read after the press, so that the difference counts only what the six frames add.
	const int iStart = Pref( 0 );
	h.Frames( 6 );
	EXPECT_EQ( Pref( 0 ) - iStart, 60 ); // 625 px/s is 10.4 px a frame, 10 kept
	EXPECT_TRUE( DisplayCentredAt( Pref( 0 ), 0, 0, 0 ) );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), ssprintf( "Centering: x=%d, y=0, width=0, height=0", Pref( 0 ) ) );

	// The release stops it.
	Menu( MENU_BUTTON_RIGHT, IET_RELEASE, 0.0f );
	const int iStopped = Pref( 0 );
	h.Frames( 3 );
	EXPECT_EQ( Pref( 0 ), iStopped );

	// 20 px/s is a third of a pixel a frame: rounded away every time.
	const float fLevel = 0.1f + 0.9f * std::sqrt( 20.0f ) / 25;
	// Turned round, the formula for the level gives a speed of ((level - 0.1) / 0.9 * 25) squared:
	// 1.0 gives 625 px/s, and the level of about 0.26 used here gives 20.
	Menu( MENU_BUTTON_UP, IET_FIRST_PRESS, fLevel );
	h.Frames( 60 );
	EXPECT_EQ( Pref( 1 ), 0 );
}

TEST_F( CenterImage, ShiftResizesAndStepsFollowTheRepeatSpeed )
{
	// Key also tells INPUTFILTER, which is how the screen can find shift held while the arrows
	// arrive through Menu.
	OperatorHarness::Key( KB_LSHIFT );
	Menu( MENU_BUTTON_LEFT, IET_FIRST_PRESS, -1 );
	Menu( MENU_BUTTON_UP, IET_FIRST_PRESS, -1 );
	OperatorHarness::Button( DEVICE_JOY1, 4, true, -1 );
	EXPECT_EQ( Prefs(), ( std::vector<int>{ -1, 0, -1, -1 } ) );
	// Shift has to be up before the table runs, as the down arrow is meant to move y there and not
	// change the size.
	OperatorHarness::Key( KB_LSHIFT, false );

	const struct { InputEventType type; int iMove; } aCases[] = {
		{ IET_FIRST_PRESS, 1 }, { IET_SLOW_REPEAT, 4 }, { IET_FAST_REPEAT, 16 }, { IET_RELEASE, 0 },
	};
	for( const auto &c: aCases )
	{
		// The moves add up over the cases, to 1, 5, 21 and 21 pixels, so each is measured from the
		// value just before it.
		const int iBefore = Pref( 1 );
		Menu( MENU_BUTTON_DOWN, c.type, -1 );
		EXPECT_EQ( Pref( 1 ) - iBefore, c.iMove ) << c.type;
	}
}

// Keys reach the screen the way the game loop hands them on: the driver's
// changes into the input filter, its events each frame to the screen. A
// key has no analog level (-1), and its repeats keep that, so a held arrow
// steps by 4 and then 16 pixels instead of setting a speed.
TEST_F( CenterImage, AHeldKeyStepsThroughTheInputFilter )
{
	DeviceInput key = OperatorHarness::KeyFor( PLAYER_1, MENU_BUTTON_RIGHT );
	ASSERT_EQ( key.device, DEVICE_KEYBOARD );
	// Counts the events by type, because the expected distance at the end is worked out from the
	// repeats that really came.
	int aiRepeats[NUM_INPUT_EVENT_TYPES] = {};
	// Plays the game loop: a frame of the screen, then a sixtieth of a second for the filter, then
	// the filter's events on to the screen. The filter has to be updated in each round, since the
	// repeats of a held key come from it.
	const auto Frames = [&]( int iFrames ) {
		for( int i = 0; i < iFrames; ++i )
		{
			h.Frames( 1 );
			INPUTFILTER->Update( 1 / 60.0f );
			std::vector<InputEvent> aEvents;
			INPUTFILTER->GetInputEvents( aEvents );
			for( const InputEvent &ev: aEvents )
			{
				++aiRepeats[ev.m_Type];
				OperatorHarness::Send( ev.m_DeviceInput, ev.m_Type );
			}
		}
	};
	// Tells only the filter about the change; the press or release event reaches the screen from
	// GetInputEvents inside Frames. The three frames afterwards leave time for it to come through.
	const auto Set = [&]( bool bDown ) {
		DeviceInput di( key.device, key.button, bDown ? -1.0f : 0.0f, RageTimer() );
		di.bDown = bDown;
		INPUTFILTER->ButtonPressed( di, bDown );
		Frames( 3 );
	};

	const int iStart = Pref( 0 );
	// Each press lasts three frames, a twentieth of a second, which is too short for a repeat, so
	// three taps make three pixels.
	for( int i = 0; i < 3; ++i )
	{
		Set( true );
		Set( false );
	}
	EXPECT_EQ( Pref( 0 ) - iStart, 3 );

	// Forgets the taps' events, so that the counts below belong to the long hold alone. iStart is
	// kept, which is why the sum still contains the 3.
	std::fill( std::begin( aiRepeats ), std::end( aiRepeats ), 0 );
	Set( true );
	// Set has already run 3 frames, and 3 + 117 = 120 frames at 60 a second.
	Frames( 117 ); // two seconds held in all
	Set( false );
	EXPECT_EQ( aiRepeats[IET_SLOW_REPEAT], 10 );
	EXPECT_GE( aiRepeats[IET_FAST_REPEAT], 3 );
	// Three taps, the first press of the hold, then 4 pixels for a slow and 16 for a fast repeat.
	// With 10 slow and 3 fast ones that is 3 + 1 + 40 + 48 = 92.
	EXPECT_EQ( Pref( 0 ) - iStart, 3 + 1 + 4 * aiRepeats[IET_SLOW_REPEAT] + 16 * aiRepeats[IET_FAST_REPEAT] );
	// Nothing moves on once it is let go.
	const int iStopped = Pref( 0 );
	Frames( 30 );
	EXPECT_EQ( Pref( 0 ), iStopped );
}

TEST_F( CenterImageFixed, WithoutResizingOnlyTheResetWorks )
{
	// Values other than 0 make both halves visible: the moves must leave them alone and the reset
	// must clear them.
	PREFSMAN->m_iCenterImageTranslateX.Set( 5 );
	PREFSMAN->m_iCenterImageAddHeight.Set( -3 );
	Menu( MENU_BUTTON_LEFT, IET_FIRST_PRESS, -1 );
	Menu( MENU_BUTTON_RIGHT, IET_FIRST_PRESS, 1 );
	OperatorHarness::Button( DEVICE_JOY1, 2, true, -1 );
	h.Frames( 2 );
	EXPECT_EQ( Prefs(), ( std::vector<int>{ 5, 0, 0, -3 } ) );

	// Subscribes after the two Set calls, so their messages aren't counted. Y and the added width
	// were 0 all along, yet the reset is expected to announce them as well.
	MessageCounter changed( { "CenterImageTranslateXChanged", "CenterImageTranslateYChanged", "CenterImageAddWidthChanged", "CenterImageAddHeightChanged" } );
	OperatorHarness::Tap( KB_SPACE );
	EXPECT_EQ( Prefs(), ( std::vector<int>{ 0, 0, 0, 0 } ) );
	for( const std::string &s: changed.m_asNames )
		EXPECT_GE( changed.Count( s ), 1 ) << s;
	h.Frames( 1 );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "Centering: x=0, y=0, width=0, height=0" );
	EXPECT_TRUE( DisplayCentredAt( 0, 0, 0, 0 ) );

	// Leaving still works without resizing. OperatorHarness makes ScreenOptionsMenu a recording
	// screen, so its name on top is enough to show it.
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenOptionsMenu" );
}

namespace
{
// A song of the test's own at 60 beats a minute (a beat a second).
struct PlayLights: public ::testing::Test
{
	std::unique_ptr<Song> m_pSong; // outlives the engine, which points at it
	// The previous screen is a recording screen defined here, so a test can tell from h.Top() that
	// the lights screen has left.
	OperatorHarness o{ { "ScreenPlayLights::PrevScreen=ScreenBeforeLights", "ScreenBeforeLights::Class=ScreenRecording" },
		{ "DebugLights=1" } };
	MenuHarness &h = o.h;
	std::vector<std::string> m_asSent;

	PlayLights()
	{
		// Made in the body and not in an initializer: m_pSong is declared before o, so at its own
		// initialization the harness would not be up yet.
		m_pSong.reset( new Song );
		// At 60 beats a minute from beat 0, beat numbers and seconds are the same, which the
		// expected times below rely on.
		m_pSong->m_Timing.AddBPMSegment( BPMSegment( 0, 60 ) );
		m_pSong->m_fFirstBeat = 4;
		m_pSong->m_fLastBeat = 20;
		m_pSong->m_fMusicLengthSeconds = 30;
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		Sent().clear();
		// The lambda captures nothing; it reaches the list through the static Sent, which is why
		// that list is not a member.
		ScreenPlayLights::SetTraceFn( []( const CStdString &s ) { Sent().push_back( s ); } );
		SetLightsDifficulty( "hard,medium" );
	}
	~PlayLights() override
	{
		// Both the trace function and the preference outlive the fixture, and several tests change
		// the preference.
		ScreenPlayLights::SetTraceFn( nullptr );
		SetLightsDifficulty( "hard,medium" );
	}
	static std::vector<std::string> &Sent()
	{
		static std::vector<std::string> v;
		return v;
	}
	static void SetLightsDifficulty( const char *sz )
	{
		IPreference *p = IPreference::GetPreferenceByName( "LightsStepsDifficulty" );
		// A failed ASSERT returns from this function only, so the calling test would go on with
		// the preference unchanged.
		ASSERT_NE( p, nullptr );
		p->FromString( sz );
	}
	Steps *AddSteps( StepsType st, Difficulty dc, const NoteData &nd )
	{
		Steps *p = new Steps;
		p->m_StepsType = st;
		p->SetDifficulty( dc );
		p->SetMeter( 3 );
		p->SetNoteData( nd );
		m_pSong->AddSteps( p );
		return p;
	}
	// Taps on the given beats, one track after another.
	static NoteData Chart( int iTracks, std::initializer_list<float> afBeats, TapNote tn = TAP_ORIGINAL_TAP )
	{
		NoteData nd;
		nd.SetNumTracks( iTracks );
		// Tracks are taken in turn and wrap round: Chart( 4, { 4, 5, 6 } ) puts beat 4 on track 0,
		// beat 5 on track 1 and beat 6 on track 2, and a fifth beat would go to track 0 again.
		int i = 0;
		for( float f: afBeats )
			nd.SetTapNote( i++ % iTracks, BeatToNoteRow( f ), tn );
		return nd;
	}
	ScreenPlayLights *Show( Steps *pP1Steps )
	{
		// The screen looks for song and steps when it starts and leaves at once without them, so
		// both are set first.
		GAMESTATE->m_pCurSong.Set( m_pSong.get() );
		GAMESTATE->m_pCurSteps[PLAYER_1].Set( pP1Steps );
		h.Show( "ScreenPlayLights", 2, false );
		return h.TopAs<ScreenPlayLights>();
	}
	// One lights update at a beat, with what it sent.
	std::vector<std::string> At( ScreenPlayLights *p, float fBeat )
	{
		// An update sends the notes passed since the one before it, so calls go forward in beats
		// and a note between two of them shows up in the second. Clearing the list first keeps
		// earlier messages out of the result, which is a copy.
		GAMESTATE->m_fSongBeat = GAMESTATE->m_fLightSongBeat = fBeat;
		Sent().clear();
		p->UpdateLights();
		return Sent();
	}
	static int Count( const std::vector<std::string> &v, const std::string &s ) { return (int) std::count( v.begin(), v.end(), s ); }
	static int CountPrefix( const std::vector<std::string> &v, const std::string &s )
	{
		int n = 0;
		for( const std::string &x: v )
			n += x.compare( 0, s.size(), s ) == 0;
		return n;
	}
};
}

TEST_F( PlayLights, TheCabinetChartIsMadeFromTwoChartsOrOne )
{
	// Both difficulties named in the preference exist, so the cabinet chart is combined from the
	// two charts, and the lights go into gameplay mode. With a single source the mode is the menu
	// cabinet one, as the end of this test expects.
	Steps *pHard = AddSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, Chart( 4, { 4, 5, 6 } ) );
	AddSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, Chart( 4, { 4, 8 } ) );
	ScreenPlayLights *p = Show( pHard );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->GetLightsSource(), "two" );
	EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), LIGHTSMODE_GAMEPLAY );
	EXPECT_EQ( p->GetCabinetLightsNoteData().GetNumTracks(), NUM_CABINET_LIGHTS );

	// The pieces of the preference that name no difficulty are skipped.
	const struct { const char *szPref, *szSource; } aCases[] = {
		{ "hard", "one" }, { "nosuch,medium", "one" }, { "", "" }, { ",,", "" },
	};
	for( const auto &c: aCases )
	{
		SetLightsDifficulty( c.szPref );
		// LoadLights reads the preference again, so the cases can share one screen.
		p->LoadLights();
		EXPECT_EQ( p->GetLightsSource(), c.szSource ) << c.szPref;
	}
	// "nosuch,medium" takes Medium's chart alone.
	SetLightsDifficulty( "nosuch,medium" );
	p->LoadLights();
	NoteData ndMedium, ndExpected;
	m_pSong->GetClosestSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM )->GetNoteData( ndMedium );
	NoteDataUtil::LoadTransformedLights( ndMedium, ndExpected, NUM_CABINET_LIGHTS );
	// The last row can tell the charts apart: Medium ends on beat 8, Hard on beat 6.
	EXPECT_EQ( p->GetCabinetLightsNoteData().GetLastRow(), ndExpected.GetLastRow() );
	EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), LIGHTSMODE_MENU_CABINET );
}

TEST_F( PlayLights, OneChartTakesTheSingleForm )
{
	// The preference still names hard and medium, but the song has just the one chart to give.
	ScreenPlayLights *p = Show( AddSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, Chart( 4, { 4, 8 } ) ) );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->GetLightsSource(), "one" );
	EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), LIGHTSMODE_MENU_CABINET );
}

TEST_F( PlayLights, AThreePanelSongTakesTheSingleForm )
{
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "threepanel" ) );
	// The song has Hard and Medium charts, as in the test with two sources, yet the single form is
	// expected for three panels.
	Steps *pHard = AddSteps( STEPS_TYPE_DANCE_THREEPANEL, DIFFICULTY_HARD, Chart( 3, { 4, 5, 6 } ) );
	AddSteps( STEPS_TYPE_DANCE_THREEPANEL, DIFFICULTY_MEDIUM, Chart( 3, { 4, 8 } ) );
	ScreenPlayLights *p = Show( pHard );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->GetLightsSource(), "one" );
	EXPECT_EQ( p->GetCabinetLightsNoteData().GetNumTracks(), NUM_CABINET_LIGHTS );
}

TEST_F( PlayLights, LeadInHoldsTheMarqueeAndBassLampsAndNoButtons )
{
	ScreenPlayLights *p = Show( AddSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, Chart( 4, { 4, 5 } ) ) );
	ASSERT_NE( p, nullptr );
	// All three beats lie before the song's first beat, 4. The lamps are sent anew on each update,
	// on half beats too, and not just once when the lead-in begins.
	for( float fBeat: { 1.0f, 1.5f, 2.0f } )
	{
		const std::vector<std::string> v = At( p, fBeat );
		for( int cl = 0; cl < NUM_CABINET_LIGHTS; ++cl )
		{
			const bool bHeld = cl != LIGHT_BUTTONS_LEFT && cl != LIGHT_BUTTONS_RIGHT;
			EXPECT_EQ( Count( v, "broadcast " + CabinetLightName( cl ) + "Hold" ), bHeld ? 1 : 0 ) << cl;
			EXPECT_EQ( Count( v, ssprintf( "blink cabinet %d %s", cl, CabinetLightName( cl ).c_str() ) ), bHeld ? 1 : 0 ) << cl;
		}
		EXPECT_EQ( CountPrefix( v, "blink button" ), 0 );
	}
}

TEST_F( PlayLights, MinesLightTheCabinetButNotTheButtons )
{
	// The player's chart and the cabinet chart each have a mine on beat 6, so one update shows
	// both treatments. The cabinet chart is part of the song, hence the source "song" and nothing
	// made from the player's notes.
	NoteData ndPlayer = Chart( 4, { 4, 5 } );
	ndPlayer.SetTapNote( 2, BeatToNoteRow( 6 ), TAP_ORIGINAL_MINE );
	Steps *pSteps = AddSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, ndPlayer );
	NoteData ndCabinet = Chart( NUM_CABINET_LIGHTS, { 4 } );
	ndCabinet.SetTapNote( 1, BeatToNoteRow( 6 ), TAP_ORIGINAL_MINE );
	AddSteps( STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_MEDIUM, ndCabinet );
	ScreenPlayLights *p = Show( pSteps );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->GetLightsSource(), "song" );

	// Moves the position past the lead-in, to just short of the tap on beat 4, so the next update
	// crosses that tap alone.
	At( p, 3.9f );
	std::vector<std::string> v = At( p, 4 );
	const GameInput gi = GAMESTATE->GetCurrentStyle()->StyleInputToGameInput( StyleInput( PLAYER_1, 0 ) );
	EXPECT_EQ( Count( v, "broadcast MarqueeUpLeft" ), 1 );
	EXPECT_EQ( Count( v, ssprintf( "blink button %d %d", gi.controller, gi.button ) ), 1 );
	EXPECT_EQ( Count( v, "broadcast LeftP1" ), 1 );
	// Uses up the tap on beat 5; otherwise its button blink would turn up in the update at beat 6,
	// where none is expected.
	At( p, 5 );
	v = At( p, 6 );
	EXPECT_EQ( Count( v, "broadcast MarqueeUpRight" ), 1 );
	EXPECT_EQ( Count( v, "blink cabinet 1 MarqueeUpRight" ), 1 );
	EXPECT_EQ( CountPrefix( v, "blink button" ), 0 );
	// Nothing is crossed twice.
	EXPECT_TRUE( At( p, 6 ).empty() );
}

TEST_F( PlayLights, WithoutACabinetChartTheButtonsStillFollow )
{
	SetLightsDifficulty( "" );
	ScreenPlayLights *p = Show( AddSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, Chart( 4, { 4, 5 } ) ) );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->GetCabinetLightsNoteData().GetNumTracks(), 0 );
	EXPECT_TRUE( At( p, 2 ).empty() );
	// From beat 2 to beat 4 the update crosses the first tap but not the one on beat 5, so one
	// button blinks.
	const std::vector<std::string> v = At( p, 4 );
	EXPECT_EQ( CountPrefix( v, "blink cabinet" ), 0 );
	EXPECT_EQ( CountPrefix( v, "blink button" ), 1 );
}

TEST_F( PlayLights, TheEndIsTwoSecondsAfterTheLastBeatWithinTheMusic )
{
	// With a beat a second: 60 + 2 = 62 fits within the music; 119.8 + 2 would pass the end and is
	// held half a second before it, at 119.5; -1.5 + 2 = 0.5 is raised to 1.
	const struct { float fLastBeat, fLength, fEnd; } aCases[] = {
		{ 60, 120, 62 }, { 119.8f, 120, 119.5f }, { -1.5f, 120, 1 },
	};
	for( const auto &c: aCases )
	{
		m_pSong->m_fLastBeat = c.fLastBeat;
		m_pSong->m_fMusicLengthSeconds = c.fLength;
		EXPECT_FLOAT_EQ( ScreenPlayLights::GetEndSeconds( *m_pSong ), c.fEnd ) << c.fLastBeat;
	}

	// The screen leaves by itself once the music passes the end.
	m_pSong->m_fLastBeat = 0;
	// With the last beat at 0 the end is at 2 seconds. The first 100 frames reach about 1.7
	// seconds, and 120 more go well past it.
	ASSERT_NE( Show( AddSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, Chart( 4, { 0 } ) ) ), nullptr );
	h.Frames( 100 );
	EXPECT_EQ( h.Top(), "ScreenPlayLights" );
	EXPECT_LT( GAMESTATE->m_fMusicSeconds, 2 );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenBeforeLights" );
}

TEST_F( PlayLights, NoSongOrNoStepsLeavesAtOnce )
{
	GAMESTATE->m_pCurSong.Set( nullptr );
	h.Show( "ScreenPlayLights", 3, false );
	EXPECT_EQ( h.Top(), "ScreenBeforeLights" );

	// The song is back, so this time the missing steps alone are the reason to leave.
	GAMESTATE->m_pCurSong.Set( m_pSong.get() );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( nullptr );
	h.Show( "ScreenPlayLights", 3, false );
	EXPECT_EQ( h.Top(), "ScreenBeforeLights" );
}

// The tool plays a demo song's lights: every button blink is a note of the
// chart at its row's time (less the lights' lead), and every note is blinked.
TEST( PlayLightsTool, BlinksMatchTheChartsRows )
{
	// The tool is a separate process whose output is compared with the same song folder loaded
	// here; 600 frames are ten seconds at 60 a second.
	const std::string sDir = std::string( TREVALION_SOURCE_DIR ) + "/Songs/Trevalion Demos/Neon Stride";
	int iExit = -1;
	const std::string sOut = RunTool( "menutool", "run --screen ScreenPlayLights --frames 600 --steps Medium --song " + ShellQuote( sDir ), &iExit );
	ASSERT_EQ( iExit, 0 ) << sOut;

	// The chart as the song library reads it.
	OperatorHarness o;
	FILEMAN->Mount( "dir", sDir, "/Songs/PlayLightsTool/" );
	Song song;
	ASSERT_TRUE( song.LoadFromSongDir( "/Songs/PlayLightsTool/" ) );
	song.TidyUpData();
	const Steps *pSteps = song.GetClosestSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM );
	ASSERT_NE( pSteps, nullptr );
	NoteData nd;
	pSteps->GetNoteData( nd );
	const Style *pStyle = GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" );
	const float fAhead = PREFSMAN->m_fLightsAheadSeconds;

	// Frame and button of each blink; frame and button of each note due.
	std::multimap<int, int> blinks;
	std::istringstream in( sOut );
	std::string sLine;
	int iBroadcasts = 0;
	while( std::getline( in, sLine ) )
	{
		int f, c, b;
		// Only a line with all three numbers counts, which leaves cabinet blinks and broadcasts
		// out.
		if( sscanf( sLine.c_str(), "%d: lights blink button %d %d", &f, &c, &b ) == 3 )
			blinks.insert( { f, b } );
		iBroadcasts += sLine.find( "P1" ) != std::string::npos && sLine.find( "lights broadcast" ) != std::string::npos;
	}
	ASSERT_FALSE( blinks.empty() ) << sOut;
	EXPECT_GE( iBroadcasts, (int) blinks.size() );

	// What is heard lags the frames' clock by the driver's latency: one lag
	// for the whole song.
	int iNotes = 0, iLag = -100;
	// Indexed by position in blinks. Both loops over the map count i along with the iterator, and
	// the map must not change between them.
	std::vector<bool> abMatched( blinks.size(), false );
	for( int t = 0; t < nd.GetNumTracks(); ++t )
		for( int r = -1; nd.GetNextRowInTrack( t, r ); )
		{
			const TapNote &tn = nd.GetTapNote( t, r );
			if( tn.type == TapNote::empty || tn.type == TapNote::mine )
				continue;
			// The frame on which the note is due: at 5 seconds with a lead of 0.1 it would be ( 5
			// - 0.1 ) * 60 = 294. Notes after frame 580 are left out, since their late blinks
			// might fall beyond the end of the run.
			const float fFrame = ( song.GetElapsedTimeFromBeat( NoteRowToBeat( r ) ) - fAhead ) * 60;
			if( fFrame > 580 )
				continue;
			++iNotes;
			const int b = pStyle->StyleInputToGameInput( StyleInput( PLAYER_1, t ) ).button;
			bool bFound = false;
			int i = 0;
			for( auto it = blinks.begin(); it != blinks.end(); ++it, ++i )
			{
				// The first blink that fits sets the lag for the rest. If it comes on frame 300
				// for a note due at 294, the lag is 6, and later notes accept offsets from 3 to 9.
				const int iOff = (int) std::lround( it->first - fFrame );
				if( it->second != b || iOff < -2 || iOff > 12 || ( iLag != -100 && std::abs( iOff - iLag ) > 3 ) )
					continue;
				if( iLag == -100 )
					iLag = iOff;
				// The search goes on after a match, so that further blinks close to the same note
				// are marked too.
				bFound = true;
				abMatched[i] = true;
			}
			EXPECT_TRUE( bFound ) << "track " << t << " row " << r << " frame " << fFrame << " lag " << iLag;
		}
	EXPECT_GT( iNotes, 0 );
	// Every other blink is a hold's, lit while it lasts.
	int i = 0;
	for( auto it = blinks.begin(); it != blinks.end(); ++it, ++i )
	{
		if( abMatched[i] || it->first > 580 )
			continue;
		bool bHeld = false;
		for( int t = 0; t < nd.GetNumTracks(); ++t )
			for( int d = -2; d <= 2 && pStyle->StyleInputToGameInput( StyleInput( PLAYER_1, t ) ).button == it->second; ++d )
			{
				// Takes the blink back to song time, the reverse of the sum above: frame 300 with
				// a lag of 6 and a lead of 0.1 gives 294 / 60 + 0.1 = 5 seconds. Trying two frames
				// to either side absorbs rounding at the ends of a hold.
				const float fBeat = song.GetBeatFromElapsedTime( ( it->first - iLag + d ) / 60.0f + fAhead );
				bHeld = bHeld || nd.IsHoldNoteAtRow( t, BeatToNoteRow( fBeat ) );
			}
		EXPECT_TRUE( bHeld ) << "blink of button " << it->second << " at frame " << it->first << " is no note's";
	}
}

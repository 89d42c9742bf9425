#include "core/global.h"
#include "../support/GameplayScreen.h"
#include "charts/CabinetLight.h"
#include "charts/Game.h"
#include "charts/NoteDataUtil.h"
#include "charts/Style.h"
#include "input/LightsManager.h"
#include "songs/Course.h"
#include "songs/Trail.h"
#include "themes/MessageManager.h"
#include <gtest/gtest.h>

using namespace PlayerReplay;

namespace
{
// What the stage sent: each blink and lamp value, and each crossing
// message, with the music second of the frame that sent it.
struct Sent
{
	float fSeconds;
	std::string s;
};

struct CrossingMessages: IMessageSubscriber
{
	std::vector<Sent> *m_pOut;
	std::vector<std::string> m_as;
	CrossingMessages( std::vector<Sent> *pOut, const Game *pGame, const Style *pStyle ): m_pOut( pOut )
	{
		m_as = { "NoteCrossed", "NoteWillCrossIn500Ms", "NoteWillCrossIn1000Ms", "NoteWillCrossIn1500Ms",
			"NoteWillCrossIn1Beat", "NoteWillCrossIn2Beats", "NoteWillCrossIn3Beats", "BeatCrossed", "NoteCrossedJump" };
		for( int c = 0; c < 4; ++c )
			m_as.push_back( "NoteCrossed" + pGame->ColumnToButtonName( c, pStyle ) );
		for( const std::string &s: m_as )
			MESSAGEMAN->Subscribe( this, s );
	}
	~CrossingMessages() override
	{
		for( const std::string &s: m_as )
			MESSAGEMAN->Unsubscribe( this, s );
	}
	void HandleMessage( const CStdString &s ) override { m_pOut->push_back( { GAMESTATE->m_fMusicSeconds, "M " + s } ); }
};

struct LightsTest: GameplayScreen::Fixture
{
	std::vector<Sent> m_Sent;
	std::unique_ptr<LightsManager> m_pLights;
	std::unique_ptr<CrossingMessages> m_pMessages;
	int m_iLampMode = 1;

	LightsTest()
	{
		PREFSMAN->m_bDebugLights.Set( true );
		m_pLights.reset( new LightsManager( "" ) );
		LIGHTSMAN = m_pLights.get();
		ScreenGameplay::ResetCrossingRows();
		ScreenGameplay::SetTraceLights( true );
		ScreenGameplay::SetTraceFn( [this]( float f, long long, const CStdString &s ) {
			if( s.compare( 0, 5, "blink" ) == 0 || s.compare( 0, 4, "lamp" ) == 0 )
				m_Sent.push_back( { f, s } );
		} );
		ScreenGameplay::PadLamps &lamps = ScreenGameplay::PADLAMPS();
		lamps.SetLamp = [this]( int p, int iLamp, int v ) { m_Sent.push_back( { GAMESTATE->m_fMusicSeconds, ssprintf( "set %d %d %d", p, iLamp, v ) } ); };
		lamps.GetMode = [this]() { return m_iLampMode; };
		lamps.SetMode = [this]( int i ) { m_iLampMode = i; };
		m_Song.m_sGroupName = "Fixture";
		m_pMessages.reset( new CrossingMessages( &m_Sent, GAMESTATE->GetCurrentGame(), GAMESTATE->GetCurrentStyle() ) );
	}
	~LightsTest() override
	{
		m_pScreenMan.reset();
		m_pMessages.reset();
		ScreenGameplay::SetTraceLights( false );
		ScreenGameplay::SetTraceFn( nullptr );
		ScreenGameplay::PADLAMPS() = ScreenGameplay::PadLamps();
		LIGHTSMAN = nullptr;
	}

	// Steps the song itself holds (the song deletes them).
	Steps *SongSteps( StepsType st, Difficulty dc, const NoteData &nd )
	{
		Steps *p = new Steps;
		p->m_StepsType = st;
		p->SetDifficulty( dc );
		p->SetMeter( 3 );
		p->SetNoteData( nd );
		m_Song.AddSteps( p );
		return p;
	}
	NoteData Chart( int iTracks, std::initializer_list<float> afBeats )
	{
		NoteData nd;
		nd.SetNumTracks( iTracks );
		int i = 0;
		for( float f: afBeats )
			nd.SetTapNote( i++ % iTracks, BeatToNoteRow( f ), TAP_ORIGINAL_TAP );
		return nd;
	}
	std::vector<Sent> Matching( const std::string &sPrefix ) const
	{
		std::vector<Sent> v;
		for( const Sent &s: m_Sent )
			if( s.s.compare( 0, sPrefix.size(), sPrefix ) == 0 )
				v.push_back( s );
		return v;
	}
	int CountIn( const std::string &s, float fFrom, float fTo ) const
	{
		int n = 0;
		for( const Sent &x: m_Sent )
			n += x.s == s && x.fSeconds >= fFrom && x.fSeconds < fTo;
		return n;
	}
};

TEST_F( LightsTest, TheLightsChartComesFromLightsStepsOrTheDifficultiesNamed )
{
	const NoteData ndHard = Chart( 4, { 4, 4.5f, 5, 6 } ), ndMedium = Chart( 4, { 4, 6, 7 } ), ndLights = Chart( 8, { 4, 5 } );
	NoteData ndTwo, ndOneMedium, ndOneHard;
	NoteDataUtil::LoadTransformedLightsFromTwo( ndHard, ndMedium, ndTwo );
	NoteDataUtil::LoadTransformedLights( ndMedium, ndOneMedium, NUM_CABINET_LIGHTS );
	NoteDataUtil::LoadTransformedLights( ndHard, ndOneHard, NUM_CABINET_LIGHTS );
	const struct { bool bLights, bHard, bMedium; const char *szPref; const NoteData *pExpected; bool bWarned; } cases[] = {
		{ true, true, true, "hard,medium", &ndLights, false },
		{ false, true, true, "hard,medium", &ndTwo, false },
		{ false, false, true, "hard,medium", &ndOneMedium, false },
		// An entry that names no difficulty is dropped; none left: the default.
		{ false, true, true, "medium,bogus", &ndOneMedium, true },
		{ false, true, true, "bogus", &ndTwo, true },
	};
	for( const auto &c: cases )
	{
		std::vector<const Steps *> vOwn;
		for( const Steps *p: m_Song.GetAllSteps() )
			if( !p->IsAutogen() )
				vOwn.push_back( p );
		for( const Steps *p: vOwn )
			m_Song.DeleteSteps( p );
		if( c.bLights )
			SongSteps( STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_MEDIUM, ndLights );
		if( c.bHard )
			SongSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, ndHard );
		if( c.bMedium )
			GAMESTATE->m_pCurSteps[PLAYER_1].Set( SongSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, ndMedium ) );
		IPreference::GetPreferenceByName( "LightsStepsDifficulty" )->FromString( c.szPref );
		m_pLog.reset();
		m_pLog.reset( new LogCapture );
		Begin();
		Frames( 1 );
		EXPECT_EQ( Screen()->GetCabinetLights(), *c.pExpected ) << c.szPref << " " << c.bLights << c.bHard;
		EXPECT_EQ( m_pLog->Has( "is no difficulty" ), c.bWarned ) << c.szPref;
		m_pScreenMan.reset();
		// The next case deletes these steps: nothing may keep them.
		STATSMAN->m_CurStageStats = StageStats();
		STATSMAN->m_vPlayedStageStats.clear();
	}
}

// The lights chart is read when the stage starts: a course's later songs
// keep it, even when the song's own lights chart has changed meanwhile.
TEST_F( LightsTest, ACoursesLaterSongsKeepTheLightsChart )
{
	const NoteData ndFirst = Chart( 8, { 4, 5 } ), ndLater = Chart( 8, { 6 } );
	const Steps *pLights = SongSteps( STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_MEDIUM, ndFirst );
	Steps *pPlay = SongSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, m_Chart );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pPlay );
	Course course;
	Trail trail;
	for( int i = 0; i < 2; ++i )
	{
		TrailEntry e;
		e.m_pSong = &m_Song;
		e.m_pSteps = pPlay;
		trail.m_vEntries.push_back( e );
	}
	GAMESTATE->m_PlayMode = PLAY_MODE_NONSTOP;
	GAMESTATE->m_pCurCourse.Set( &course );
	GAMESTATE->m_pCurTrail[PLAYER_1].Set( &trail );
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	Frames( 1 );
	EXPECT_EQ( Screen()->GetCabinetLights(), ndFirst );
	m_Song.DeleteSteps( pLights );
	SongSteps( STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_MEDIUM, ndLater );
	for( int i = 0; i < 30 * 120 && Screen() && Count( "M NextCourseSong" ) == 0; ++i )
		Frames( 1 );
	Seconds( 1.5f );
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( GAMESTATE->GetCourseSongIndex(), 1 );
	EXPECT_EQ( Screen()->GetCabinetLights(), ndFirst );
	m_pScreenMan.reset();
	GAMESTATE->m_pCurCourse.Set( nullptr );
	GAMESTATE->m_pCurTrail[PLAYER_1].Set( nullptr );
}

// A three-panel first chart cannot drive four marquee lights from two
// charts: it takes the one-chart conversion instead of ending the program.
TEST_F( LightsTest, ANarrowFirstChartTakesTheOneChartConversion )
{
	const NoteData ndThree = Chart( 3, { 4, 5, 6 } ), ndMedium = Chart( 4, { 4, 6 } );
	SongSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, ndThree );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( SongSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, ndMedium ) );
	NoteData ndExpected;
	NoteDataUtil::LoadTransformedLights( ndThree, ndExpected, NUM_CABINET_LIGHTS );
	Begin();
	Frames( 1 );
	EXPECT_EQ( Screen()->GetCabinetLights(), ndExpected );
}

TEST_F( LightsTest, TheCabinetGlowsThroughTheLeadInAndButtonsBlinkWithTheLightsBeat )
{
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( SongSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, m_Chart ) );
	Begin();
	Seconds( 1.5f ); // music -2.0 .. -0.5 s, before the first beat (2.0 s)
	const int iFrames = 180;
	for( int cl = 0; cl < NUM_CABINET_LIGHTS; ++cl )
	{
		const bool bButtons = cl == LIGHT_BUTTONS_LEFT || cl == LIGHT_BUTTONS_RIGHT;
		EXPECT_EQ( CountIn( ssprintf( "blink cabinet %d 0.000", cl ), -3, 0 ), bButtons ? 0 : iFrames ) << cl;
	}
	// Actors on a lamp's clock glow with the lamps the chart lights.
	m_pLights->Update( 0.05f );
	EXPECT_GT( m_pLights->GetActorLightLevel( LIGHT_BASS_LEFT ), 0.5f );
	EXPECT_EQ( m_pLights->GetActorLightLevel( LIGHT_BUTTONS_LEFT ), 0 );

	// The tap in column 0 at 2.0 s blinks its game button when the lights
	// beat (music + 0.05 s) reaches the row.
	Seconds( 2.6f );
	const GameInput gi = GAMESTATE->GetCurrentStyle()->StyleInputToGameInput( StyleInput( PLAYER_1, 0 ) );
	const std::vector<Sent> v = Matching( ssprintf( "blink button %d %d ", gi.controller, gi.button ) );
	ASSERT_FALSE( v.empty() );
	EXPECT_NEAR( v[0].fSeconds, 2.0f - 0.05f, 1.0f / 120 );
	EXPECT_EQ( v[0].s, ssprintf( "blink button %d %d 0.000", gi.controller, gi.button ) );
}

TEST_F( LightsTest, AMixGroupLightsEveryRowForAQuarterBeatWithoutLeadIn )
{
	m_Song.m_sGroupName = "My dDr Mix";
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( SongSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, m_Chart ) );
	NoteData ndExpected;
	NoteDataUtil::LoadLightsFromEveryNoteRow( m_Chart, ndExpected );
	Begin();
	Seconds( 6 );
	EXPECT_EQ( Screen()->GetCabinetLights(), ndExpected );
	// 120 BPM: a quarter beat is 0.125 s, plus 10 ms. Five rows, six lights.
	const std::vector<Sent> v = Matching( "blink cabinet" );
	EXPECT_EQ( v.size(), 5u * 6u );
	for( const Sent &s: v )
	{
		EXPECT_EQ( s.s.substr( s.s.size() - 5 ), "0.135" ) << s.s;
		EXPECT_GT( s.fSeconds, 1.9f ) << s.s;
	}
}

TEST_F( LightsTest, AlwaysShowLifeAndScoreShowsAHiddenLifeMeterInTheNextFrame )
{
	PREFSMAN->m_bAlwaysShowLifeAndScore.Set( true );
	SetMetrics( "LifeP1OnCommand=zoom,2\n" );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( SongSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, m_Chart ) );
	Begin();
	Frames( 2 );
	LifeMeter *pLM = Screen()->GetLifeMeter( PLAYER_1 );
	ASSERT_NE( pLM, nullptr );
	const float fX = pLM->GetX();
	pLM->SetVisible( false );
	pLM->SetX( fX + 100 );
	pLM->SetZoom( 1 );
	Frames( 1 );
	EXPECT_TRUE( pLM->GetVisible() );
	EXPECT_FLOAT_EQ( pLM->GetX(), fX );
	// Its "On" command ran again.
	EXPECT_FLOAT_EQ( pLM->GetZoom(), 2 );
}

TEST_F( LightsTest, CrossingMessagesForJumpsMinesLookAheadsAndBeats )
{
	m_Chart.ClearAll();
	AddTap( 0, 4 );
	AddTap( 1, 4 );                // a jump at 2.0 s
	AddTap( 2, 5, TAP_ORIGINAL_MINE ); // a lone mine at 2.5 s
	AddTap( 3, 6 );                // a tap at 3.0 s
	Begin();
	Seconds( 3.0f ); // to 1.0 s
	const Game *pGame = GAMESTATE->GetCurrentGame();
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	const float fFrame = 1.0f / 120;
	// The tap at 3.0 s is announced in the frames that pass 1.5, 2.0 and 2.5 s.
	Seconds( 2.5f ); // to 3.5 s
	for( const auto &c: { std::make_pair( "M NoteWillCrossIn1500Ms", 1.5f ), std::make_pair( "M NoteWillCrossIn1000Ms", 2.0f ),
		std::make_pair( "M NoteWillCrossIn500Ms", 2.5f ) } )
	{
		EXPECT_EQ( CountIn( c.first, c.second - fFrame, c.second + fFrame ), 1 ) << c.first;
		// The jump, 1 s earlier, is announced once too; the mine never.
		EXPECT_EQ( CountIn( c.first, -10, 10 ), 2 ) << c.first;
	}
	// The jump: each button, one "NoteCrossed" and one "NoteCrossedJump".
	EXPECT_EQ( CountIn( "M NoteCrossed" + pGame->ColumnToButtonName( 0, pStyle ), 2 - fFrame, 2 + fFrame ), 1 );
	EXPECT_EQ( CountIn( "M NoteCrossed" + pGame->ColumnToButtonName( 1, pStyle ), 2 - fFrame, 2 + fFrame ), 1 );
	EXPECT_EQ( CountIn( "M NoteCrossed", -10, 10 ), 2 ); // the jump and the tap
	EXPECT_EQ( CountIn( "M NoteCrossedJump", -10, 10 ), 1 );
	EXPECT_EQ( CountIn( "M NoteCrossed" + pGame->ColumnToButtonName( 2, pStyle ), -10, 10 ), 0 );
	// Whole beats ahead holding a tap: beat 4 from 1, 2 and 3 beats before.
	EXPECT_EQ( CountIn( "M NoteWillCrossIn1Beat", 1.5f - fFrame, 1.5f + 2 * fFrame ), 1 );
	EXPECT_EQ( CountIn( "M NoteWillCrossIn3Beats", 0.5f - fFrame, 0.5f + 2 * fFrame ), 1 );

	// Beats 8.0 and 9.0 passed in one long frame: two "BeatCrossed"; then a
	// jump back reports nothing in its first frame.
	m_Sent.clear();
	ClockUS() += 1000000;
	SCREENMAN->Update( 1.0f );
	EXPECT_EQ( CountIn( "M BeatCrossed", -10, 10 ), 2 );
	m_Sent.clear();
	Screen()->SetSongPosition( 1.0f );
	Frames( 1 );
	EXPECT_TRUE( m_Sent.empty() ) << m_Sent[0].s;
	Frames( 60 );
	EXPECT_EQ( CountIn( "M BeatCrossed", -10, 10 ), 1 ); // beat 3 at 1.5 s
}

struct PadLampTest: LightsTest
{
	PadLampTest() { PREFSMAN->m_bHBTConnected.Set( true ); }
	std::vector<std::string> LampsSentAt( int iPlayer, int iFirstLamp, float fSeconds ) const
	{
		std::vector<std::string> v;
		for( const Sent &s: m_Sent )
			for( int k = 0; k < 4; ++k )
				if( std::abs( s.fSeconds - fSeconds ) < 0.5f / 120 && s.s.compare( 0, 4 + ssprintf( "%d %d ", iPlayer, iFirstLamp + k ).size(), "set " + ssprintf( "%d %d ", iPlayer, iFirstLamp + k ) ) == 0 )
					v.push_back( s.s );
		return v;
	}
};

// An 8th-note row in column 0 lights lamps 4-7 at 0, 0.3, 0.9, 0: sent as
// floor((1 - level) x 4095); a quarter of a second later they are out, and a
// hold keeps them lit.
TEST_F( PadLampTest, ACrossingNoteLightsItsColumnsLampsByRhythmAndTheyFade )
{
	m_Chart.ClearAll();
	AddTap( 0, 4.5f );
	m_Chart.AddHoldNote( 1, BeatToNoteRow( 6 ), BeatToNoteRow( 8 ), TAP_ORIGINAL_HOLD_HEAD );
	Begin();
	EXPECT_EQ( m_iLampMode, 1 ); // the stage's own lamp mode
	Seconds( 4.3f );             // to 2.3 s: the row at 2.25 s has crossed
	float fCross = 0;
	for( const Sent &s: m_Sent )
		if( s.s == "M NoteCrossed" )
			fCross = s.fSeconds;
	ASSERT_NEAR( fCross, 2.25f, 1.0f / 120 );
	const float fNext = fCross + 1.0f / 120;
	Seconds( 0.45f );
	EXPECT_EQ( LampsSentAt( 0, 4, fNext ), ( std::vector<std::string>{ "set 0 4 4095", "set 0 5 2866", "set 0 6 409", "set 0 7 4095" } ) );
	EXPECT_EQ( LampsSentAt( 0, 4, fNext + 0.25f + 1.0f / 120 ), ( std::vector<std::string>{ "set 0 4 4095", "set 0 5 4095", "set 0 6 4095", "set 0 7 4095" } ) );
	// The hold in column 1 (lamps 12-15) from 3.0 s: a quarter note, lit
	// (0) on channel 0 through the hold, out after it ends at 4.0 s.
	Seconds( 1.0f ); // to 3.75 s
	ASSERT_FALSE( LampsSentAt( 0, 12, 3.5f ).empty() );
	EXPECT_EQ( LampsSentAt( 0, 12, 3.5f )[0], "set 0 12 0" );
	Seconds( 1.0f ); // to 4.75 s
	ASSERT_FALSE( LampsSentAt( 0, 12, 4.5f ).empty() );
	EXPECT_EQ( LampsSentAt( 0, 12, 4.5f )[0], "set 0 12 4095" );
}

TEST_F( PadLampTest, OnlyTheFirstPlayersNotesLightLampsAndLampModeZeroSendsNothing )
{
	GAMESTATE->m_pCurStyle.Set( GAMEMAN->GameAndStringToStyle( GAMESTATE->m_pCurGame, "versus" ) );
	GAMESTATE->m_bSideIsJoined[PLAYER_2] = true;
	AddSteps( PLAYER_1 );
	AddSteps( PLAYER_2 );
	Begin();
	Seconds( 4.05f ); // to 2.05 s: the tap at 2.0 s (column 0) has crossed
	EXPECT_GT( Screen()->GetPadLampLevel( 0, 0, 0 ), 0 );
	for( int c = 0; c < 4; ++c )
		for( int k = 0; k < 4; ++k )
			EXPECT_EQ( Screen()->GetPadLampLevel( 1, c, k ), 0 ) << c << k;
	EXPECT_FALSE( LampsSentAt( 1, 4, 1.0f ).empty() ); // both players' levels are sent, every frame

	m_iLampMode = 0;
	m_Sent.clear();
	Seconds( 1.0f );
	EXPECT_TRUE( Matching( "set " ).empty() );
}
}

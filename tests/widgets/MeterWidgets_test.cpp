/*
 * Checks how meters show a fill level: a stream that chases its target over time, its layers and
 * their alphas, and meters that crop a stream image at once. The fixture holds one stream with
 * helpers to load it and to run it in steps of a sixtieth of a second, so timing figures don't
 * depend on real time. Drawing is judged from the recording display, which keeps its draws until
 * cleared. The song meter takes its fill from the game state's song and music position.
 */
#include "../gameplay/LifeMeterTestSupport.h"
#include "songs/Song.h"
#include "widgets/MeterDisplay.h"
#include "widgets/SongMeterDisplay.h"
#include "widgets/StreamDisplay.h"
#include <cmath>
#include <set>

namespace
{
struct MeterWidgets: LifeMeterFixture
{
	StreamDisplay m_Stream;
	// One image serves all three layers and no layer has commands, so tests of counts and movement
	// don't depend on artwork.
	void LoadStream( int iStrips, int iChambers )
	{
		const CStdString s = THEME->GetPathG( "LifeMeterBar normal" );
		m_Stream.Load( 400, 20, iStrips, iChambers, s, s, s, apActorCommands(), apActorCommands(), apActorCommands(), "LifeMeterBar" );
	}
	void Run( float fSeconds )
	{
		// Rounding keeps a product just under a whole number from losing a step; 1.5 s gives 90
		// steps.
		for( int i = 0; i < (int) lround( fSeconds * 60 ); ++i )
			m_Stream.Update( 1 / 60.f );
	}
};
}

TEST_F( MeterWidgets, StreamFollowsItsTargetOnASpring )
{
	LoadStream( 2, 10 );
	m_Stream.SetFillTarget( 0.5f );
	Run( 30 );
	ASSERT_NEAR( m_Stream.GetShownFill(), 0.5f, 0.001 );

	m_Stream.SetFillTarget( 1 );
	Run( 1 );
	// The figures fit a rise of 0.2 a second: 0.5 + 0.2 = 0.7, and the remaining 0.3 takes the
	// next 1.5 s.
	EXPECT_NEAR( m_Stream.GetShownFill(), 0.7f, 1e-3 );
	Run( 1.5f );
	EXPECT_NEAR( m_Stream.GetShownFill(), 1, 0.001 );

	m_Stream.SetFillTarget( 0 );
	const float fBefore = m_Stream.GetShownFill();
	Run( 1 );
	// Falling covers 0.6 in its first second, three times the rise.
	EXPECT_NEAR( fBefore - m_Stream.GetShownFill(), 0.6f, 1e-3 );
	Run( 3 );
	EXPECT_GE( m_Stream.GetShownFill(), -0.1f );
	EXPECT_NEAR( m_Stream.GetShownFill(), 0, 0.001 );

	// A target that is not a number becomes full, so it can't spread into the shown fill.
	m_Stream.SetFillTarget( NAN );
	EXPECT_EQ( m_Stream.GetFillTarget(), 1 );

	StreamDisplay spring;
	spring.SetFillTarget( 0.5f );
	for( int i = 0; i < 60 * 30; ++i )
		spring.Update( 1 / 60.f );
	spring.SetFillTarget( 0.6f );
	// The highest fill is tracked at each step, as the overshoot past 0.6 is gone once the spring
	// has settled.
	float fMax = 0;
	for( int i = 0; i < 60 * 5; ++i )
	{
		spring.Update( 1 / 60.f );
		fMax = std::max( fMax, spring.GetShownFill() );
	}
	EXPECT_GT( fMax, 0.6f );
	EXPECT_NEAR( spring.GetShownFill(), 0.6f, 0.001 );
}

TEST_F( MeterWidgets, BadStreamCountsAreOneThemeErrorAndStillDraw )
{
	struct Case { int iStrips, iChambers; float fSpacing; };
	for( const Case &c: std::vector<Case>{ { 6, 10, 0.1f }, { 0, 10, 0.8f }, { 2, 0, 0.5f } } )
	{
		// Messages outlast a pass, so they are emptied to give each case the same start.
		SystemMessages().clear();
		StreamDisplay s;
		const CStdString p = THEME->GetPathG( "LifeMeterBar normal" );
		LogCapture log;
		s.Load( 400, 20, c.iStrips, c.iChambers, p, p, p, apActorCommands(), apActorCommands(), apActorCommands(), "LifeMeterBar" );
		EXPECT_EQ( log.Count( "Theme error in [LifeMeterBar]" ), 1 ) << c.iStrips << "/" << c.iChambers;
		EXPECT_NEAR( s.GetStripSpacing(), c.fSpacing, 1e-6 );
		s.SetFillTarget( 0.5f );
		s.Update( 1 );
		s.Draw(); // ends
	}
}

TEST_F( MeterWidgets, FullAlphasDrawOnlyTheHotLayer )
{
	// Layers told apart by their texture's width: normal 64, hot 16, passing 8.
	WriteImage( "Themes/life/Graphics/layer normal.png", 64, 8 );
	WriteImage( "Themes/life/Graphics/layer hot.png", 16, 8 );
	WriteImage( "Themes/life/Graphics/layer passing.png", 8, 8 );
	m_Stream.Load( 400, 20, 2, 1, THEME->GetPathG( "layer normal" ), THEME->GetPathG( "layer hot" ), THEME->GetPathG( "layer passing" ),
		apActorCommands(), apActorCommands(), apActorCommands(), "LifeMeterBar" );
	m_Stream.SetFillTarget( 1 );
	Run( 3 );
	const auto Widths = [this]()
	{
		// A set, because one layer may take several draws; draws without a texture are passed
		// over.
		std::set<int> s;
		for( const RageDisplay_Recording::Draw &d: m_Display->Draws() )
			if( const RageDisplay_Recording::Texture *t = m_Display->GetTexture( d.state.aTextures[0] ) )
				s.insert( t->iWidth );
		return s;
	};
	m_Stream.SetPassingLayerAlpha( 1 );
	m_Stream.SetHotLayerAlpha( 1 );
	// Without this the widths of earlier draws would still be counted.
	m_Display->Clear();
	m_Stream.Draw();
	EXPECT_EQ( Widths(), std::set<int>( { 16 } ) );
	m_Stream.SetHotLayerAlpha( 0.5f );
	m_Display->Clear();
	m_Stream.Draw();
	EXPECT_EQ( Widths(), std::set<int>( { 8, 16 } ) ); // passing at full covers normal
	m_Stream.SetPassingLayerAlpha( 0 );
	m_Stream.SetHotLayerAlpha( 0 );
	m_Display->Clear();
	m_Stream.Draw();
	EXPECT_EQ( Widths(), std::set<int>( { 64 } ) );
}

TEST_F( MeterWidgets, MeterDisplayCropsItsStream )
{
	WriteImage( "m/stream.png", 200, 10 );
	WriteImage( "m/tip.png", 8, 8 );
	std::unique_ptr<Actor> p = MakeXml( "m/default.xml",
		"<MeterDisplay StreamWidth='400' StreamPath='stream.png'><Tip File='tip.png' /></MeterDisplay>" );
	MeterDisplay *pMeter = dynamic_cast<MeterDisplay *>( p.get() );
	ASSERT_TRUE( pMeter );
	ASSERT_TRUE( pMeter->GetStream() && pMeter->GetTip() );
	// The image is 200 wide and the meter 400, hence a zoom of 2.
	EXPECT_FLOAT_EQ( pMeter->GetStream()->GetZoomX(), 2 );
	pMeter->SetFill( 0.25f );
	EXPECT_FLOAT_EQ( pMeter->GetStream()->DestTweenState().crop[2], 0.75f );
	// The meter is centred on 0, so the tip runs from -200 to 200: -200 + 0.25 * 400 = -100.
	EXPECT_FLOAT_EQ( pMeter->GetTip()->GetX(), -100 );
	pMeter->SetFill( 1.7f );
	EXPECT_FLOAT_EQ( pMeter->GetStream()->DestTweenState().crop[2], 0 );
	// Not a number counts as empty here, while StreamDisplay takes it as full.
	pMeter->SetFill( NAN );
	EXPECT_FLOAT_EQ( pMeter->GetStream()->DestTweenState().crop[2], 1 );

	std::unique_ptr<Actor> pBad = MakeXml( "n/default.xml", "<MeterDisplay StreamPath='stream.png' />" );
	MeterDisplay *pNoWidth = dynamic_cast<MeterDisplay *>( pBad.get() );
	ASSERT_TRUE( pNoWidth );
	EXPECT_EQ( pNoWidth->GetStream(), nullptr );
	EXPECT_EQ( pNoWidth->GetTip(), nullptr );
	// With neither stream nor tip, setting a fill must still return.
	pNoWidth->SetFill( 0.5f );
}

TEST_F( MeterWidgets, SongMeterFollowsTheMusic )
{
	Song song;
	// At 60 BPM a beat lasts a second, so the song's span runs from 2 s to 62 s.
	song.m_Timing.AddBPMSegment( BPMSegment( 0, 60 ) );
	song.m_fFirstBeat = 2;
	song.m_fLastBeat = 62;
	std::unique_ptr<Actor> p = MakeXml( "s/default.xml", "<SongMeterDisplay StreamWidth='400' StreamPath='../m/stream.png' />" );
	WriteImage( "m/stream.png", 200, 10 );
	SongMeterDisplay *pMeter = dynamic_cast<SongMeterDisplay *>( p.get() );
	ASSERT_TRUE( pMeter );
	pMeter->Update( 0 );
	EXPECT_FLOAT_EQ( pMeter->GetStream()->DestTweenState().crop[2], 1 ); // no song
	GAMESTATE->m_pCurSong.Set( &song );
	struct Case { float fSeconds, fFill; };
	// (32 - 2) / 60 = 0.5; 1 s lies before the first beat and 70 s after the last, so these clamp
	// to 0 and 1.
	for( const Case &c: std::vector<Case>{ { 32, 0.5f }, { 1, 0 }, { 70, 1 } } )
	{
		GAMESTATE->m_fMusicSeconds = c.fSeconds;
		pMeter->Update( 0 );
		EXPECT_FLOAT_EQ( 1 - pMeter->GetStream()->DestTweenState().crop[2], c.fFill ) << c.fSeconds;
	}
	// The song is a local, so the game state must let go of it before the test ends.
	GAMESTATE->m_pCurSong.Set( nullptr );
	// A span of no length can't be divided by: at its point the meter is full, before it empty.
	EXPECT_EQ( SongMeterDisplay::FillAt( 5, 5, 5 ), 1 );
	EXPECT_EQ( SongMeterDisplay::FillAt( 4, 5, 5 ), 0 );
}

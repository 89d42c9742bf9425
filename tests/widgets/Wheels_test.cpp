/*
 * Drives the selection wheels, their rows, the scroll bar and the notify icon through simulated
 * time and checks index, offset, state, sounds and layout. Most wheel tests build a RecordingWheel
 * over the fixture's theme, then step it with StepsOver, which moves the shared program clock and
 * the wheel together, or call Update directly when only the delta matters. Metrics and the stage
 * index have to be in place before the wheel is loaded or tweened on. Sound counts and the clock
 * run on through a whole test, so the checks compare differences, not totals.
 */
#include "core/global.h"
#include "WheelTestSupport.h"
#include "core/RageLog.h"
#include "widgets/RoomWheelItem.h"
#include "widgets/ScrollBar.h"
#include "widgets/WheelNotifyIcon.h"
#include <cmath>

namespace
{
// A generic wheel that writes down the rows it draws.
class RecordingWheel: public WheelBase
{
public:
	// Writes down rows up to half of NUM_WHEEL_ITEMS from the middle: with 7 the limit is 3.5, so
	// an offset of 3 is noted and one of 4 is not. The call goes on to the base either way, so
	// recording leaves the drawing as it was.
	void DrawItem( int i, WheelItemBase *pItem, float fOffset ) override
	{
		if( std::fabs( fOffset ) <= NUM_WHEEL_ITEMS * 0.5f )
			m_aDrawn.push_back( i );
		WheelBase::DrawItem( i, pItem, fOffset );
	}
	using WheelBase::DrawItem;
	// Grows over successive draws; a test that draws twice has to clear it in between.
	std::vector<int> m_aDrawn;
};

struct WheelTest: WheelFixture
{
	std::unique_ptr<RecordingWheel> m_pWheel;

	// Replaces the wheel of the previous call, so references to that wheel, its rows or its scroll
	// bar dangle afterwards. Copy out the values still needed before calling it again.
	RecordingWheel &MakeWheel( int iEntries )
	{
		m_pWheel.reset( new RecordingWheel );
		m_pWheel->Load( "TestWheel" );
		for( int i = 0; i < iEntries; ++i )
			m_pWheel->AddItem( new WheelItemBaseData( TYPE_GENERIC, ssprintf( "entry %d", i ), RageColor( 1, 1, 1, 1 ) ) );
		return *m_pWheel;
	}
	// Counts from the start of the test and over every wheel it made, hence the differences taken
	// by the callers.
	int Changes() const { return Started( "TestWheel change.wav" ); }
	// Steps taken over fSeconds of updates of fDelta.
	int StepsOver( WheelBase &w, float fSeconds, float fDelta = 0.01f )
	{
		int iSteps = 0, iLast = w.GetCurrentIndex();
		// The small margin keeps rounding in the summed float from adding a frame: 0.24 s at 0.01
		// s gives 24 updates.
		for( float t = 0; t < fSeconds - 1e-4f; t += fDelta )
		{
			// The clock moves first, so code that reads the program time during Update sees the
			// time at the end of this frame.
			Clock() += fDelta;
			w.Update( fDelta );
			// A frame counts once however far the index moved, and a wrap from the last entry to
			// the first is one step too.
			if( w.GetCurrentIndex() != iLast )
				++iSteps;
			iLast = w.GetCurrentIndex();
		}
		return iSteps;
	}
};

// The position is the sprite's centre, so half the zoomed height leads to the edge: a thumb 8 high
// scaled by 6.25 is 50 high, and centred at -25 it spans -50 to 0.
float Top( const Sprite &s ) { const Actor::TweenState &d = Dest( s ); return d.pos.y - s.GetUnzoomedHeight() * d.scale.y / 2; }
float Bottom( const Sprite &s ) { const Actor::TweenState &d = Dest( s ); return d.pos.y + s.GetUnzoomedHeight() * d.scale.y / 2; }
}

// The caps are 16 high and centred on the bar's ends at -108 and 108, so each reaches 8 pixels
// inwards and leaves 200 of the 216 for the thumb.
TEST_F( WheelTest, ScrollBarPiecesWrapAroundTheEnds )
{
	ScrollBar bar;
	bar.SetBarHeight( 216 );
	ASSERT_EQ( bar.GetContentHeight(), 200 );
	// A fraction f lies at -100 + 200 * f, so 0.25 to 0.5 spans -50 to 0 in one piece and the
	// second is empty. A start past the end wraps: 0.75 to 0.25 gives -100 to -50 and 50 to 100.
	// Equal ends mean the full bar, not an empty thumb, and -0.25 counts as 0.75.
	struct { float s, e, t1, b1, t2, b2; } aCases[] = {
		{ 0.25f, 0.5f, -50, 0, 0, 0 },
		{ 0.75f, 0.25f, -100, -50, 50, 100 },
		{ 0, 1, -100, -100, -100, 100 },
		{ 0.5f, 0.5f, -100, 0, 0, 100 },
		{ -0.25f, 0.25f, -100, -50, 50, 100 },
	};
	for( const auto &c: aCases )
	{
		bar.SetPercentage( c.s, c.e );
		SCOPED_TRACE( ssprintf( "%g..%g", c.s, c.e ) );
		EXPECT_NEAR( Top( bar.GetThumbPart( 0 ) ), c.t1, 1e-3 );
		EXPECT_NEAR( Bottom( bar.GetThumbPart( 0 ) ), c.b1, 1e-3 );
		EXPECT_NEAR( Top( bar.GetThumbPart( 1 ) ), c.t2, 1e-3 );
		EXPECT_NEAR( Bottom( bar.GetThumbPart( 1 ) ), c.b2, 1e-3 );
		// The thumb is stretched in height alone; its width stays that of the graphic.
		EXPECT_EQ( Dest( bar.GetThumbPart( 0 ) ).scale.x, 1 );
	}
	EXPECT_EQ( Dest( bar.GetTop() ).pos.y, -108 );
	EXPECT_EQ( Dest( bar.GetBottom() ).pos.y, 108 );
}

TEST_F( WheelTest, ScrollBarWithoutContentHeightDrawsNoThumbAndWarnsOnce )
{
	// With 16 pixels taken by the caps, a height of 16 leaves exactly nothing and 4 leaves less
	// than nothing; both sides of the limit must hide the thumb.
	for( int iHeight: { 16, 4 } )
	{
		LogCapture log;
		ScrollBar bar;
		bar.SetBarHeight( iHeight );
		bar.SetPercentage( 0.25f, 0.5f );
		// The repeated call is what shows that the warning comes once per bar and not on each
		// call.
		bar.SetPercentage( 0.25f, 0.5f );
		EXPECT_FALSE( bar.GetThumbPart( 0 ).GetVisible() );
		EXPECT_FALSE( bar.GetThumbPart( 1 ).GetVisible() );
		EXPECT_EQ( log.Count( "ScrollBarHeight" ), 1 ) << iHeight;
		// Hiding is not final: a usable height brings the thumb back at the next SetPercentage.
		bar.SetBarHeight( 216 );
		bar.SetPercentage( 0.25f, 0.5f );
		EXPECT_TRUE( bar.GetThumbPart( 0 ).GetVisible() );
	}
}

TEST_F( WheelTest, RingWrapsAShortList )
{
	RecordingWheel &w = MakeWheel( 3 );
	ASSERT_EQ( w.GetNumRows(), 9 );
	// The selected entry sits in the middle row, 4, and row i shows entry (i - 4) modulo 3. Row 0
	// is therefore -4 modulo 3, which is 2.
	EXPECT_EQ( RowRecords( w ), ( std::vector<int>{ 2, 0, 1, 2, 0, 1, 2, 0, 1 } ) );
}

// A step turns the ring of row objects instead of refilling it: the row leaving at one end is
// reused at the other and is the only one to load a new record.
TEST_F( WheelTest, StepBackFromTheFirstEntryReloadsOneRow )
{
	RecordingWheel &w = MakeWheel( 5 );
	std::vector<WheelItemBase *> aOld;
	for( int i = 0; i < 9; ++i )
	{
		aOld.push_back( w.GetRow( i ) );
		// A marker that a reload overwrites, so rows that were merely moved can be told from
		// reloaded ones.
		w.GetRow( i )->GetText().SetText( "stale" );
	}
	const int iChanges = Changes();
	w.ChangeMusic( -1 );
	EXPECT_EQ( w.GetCurrentIndex(), 4 );
	// The index jumps at once while the offset of -1 keeps the rows where they were on screen;
	// later updates bring it to 0.
	EXPECT_EQ( w.GetPositionOffset(), -1 );
	EXPECT_EQ( Changes() - iChanges, 1 );
	int iReloaded = 0;
	for( int i = 0; i < 9; ++i )
		iReloaded += w.GetRow( i )->GetText().GetText() != "stale";
	EXPECT_EQ( iReloaded, 1 );
	EXPECT_EQ( w.GetRow( 0 ), aOld[8] );
	EXPECT_EQ( w.GetRow( 1 ), aOld[0] );
	// With entry 4 in the middle, row i shows i modulo 5; the reused row at the top got entry 0.
	EXPECT_EQ( RowRecords( w ), ( std::vector<int>{ 0, 1, 2, 3, 4, 0, 1, 2, 3 } ) );
}

TEST_F( WheelTest, HeldMoveStepsOnceThenScrollsAfterAQuarterSecond )
{
	RecordingWheel &w = MakeWheel( 50 );
	w.Move( +1 );
	EXPECT_EQ( w.GetCurrentIndex(), 1 );
	EXPECT_FALSE( w.IsMoving() );
	// Still short of the quarter second, so holding has no effect yet.
	EXPECT_EQ( StepsOver( w, 0.24f ), 0 );
	const int iSteps = StepsOver( w, 1.0f );
	// Scrolling sets in about 0.01 s into this second and runs at the fixture's speed of 10
	// entries a second; the range leaves room for one step on the boundary.
	EXPECT_GE( iSteps, 10 );
	EXPECT_LE( iSteps, 11 );
	EXPECT_TRUE( w.IsMoving() );
	EXPECT_FALSE( w.IsSettled() );
}

// On release an offset below a quarter of a row lets the wheel go on to the next entry, while a
// larger one makes it settle on the current entry.
TEST_F( WheelTest, ReleasingNearTheNextEntryTakesOneMoreStep )
{
	for( bool bNear: { true, false } )
	{
		RecordingWheel &w = MakeWheel( 50 );
		w.Move( +1 );
		StepsOver( w, 0.3f );
		// Run to the wanted offset: below a quarter, or at least a quarter.
		for( int i = 0; i < 200; ++i )
		{
			// The outer limits, 0.05 and 0.9, keep the release clear of the moment of a step,
			// where the index could change for another reason.
			const float o = std::fabs( w.GetPositionOffset() );
			if( bNear ? ( o < 0.25f && o > 0.05f ) : ( o >= 0.25f && o < 0.9f ) )
				break;
			// At 10 entries a second a 0.005 s frame moves about 0.05 of a row, too little to jump
			// over the wanted window.
			StepsOver( w, 0.005f, 0.005f );
		}
		const int iAt = w.GetCurrentIndex();
		w.Move( 0 );
		EXPECT_EQ( w.GetCurrentIndex() - iAt, bNear ? 1 : 0 ) << bNear;
		EXPECT_EQ( w.GetMovingDirection(), 0 );
		StepsOver( w, 3 );
		EXPECT_TRUE( w.IsSettled() );
		EXPECT_EQ( w.GetPositionOffset(), 0 );
	}
}

// At 20 entries a second a step falls every 0.05 s, sooner than the 1/15 s that must lie between
// two change sounds, so some steps have to stay silent.
TEST_F( WheelTest, FastScrollingPacesTheChangeSound )
{
	PREFSMAN->m_iMusicWheelSwitchSpeed.Set( 20 );
	RecordingWheel &w = MakeWheel( 100 );
	w.Move( +1 );
	StepsOver( w, 0.3f );
	std::vector<float> aSoundTimes;
	int iSteps = 0, iLast = w.GetCurrentIndex();
	for( int i = 0; i < 100; ++i )
	{
		const int iBefore = Changes();
		Clock() += 0.01f;
		w.Update( 0.01f );
		if( Changes() != iBefore )
			aSoundTimes.push_back( Clock() );
		iSteps += w.GetCurrentIndex() != iLast;
		iLast = w.GetCurrentIndex();
	}
	EXPECT_GE( iSteps, 19 );
	EXPECT_LE( iSteps, 20 );
	// Without this floor a wheel that made no sound at all would pass the loop on the gaps.
	ASSERT_GE( aSoundTimes.size(), 10u );
	for( size_t i = 1; i < aSoundTimes.size(); ++i )
		EXPECT_GE( aSoundTimes[i] - aSoundTimes[i - 1], 1 / 15.0f - 1e-4f );
}

TEST_F( WheelTest, SettlingSpeedFollowsTheOffsetAndStopsAtZero )
{
	RecordingWheel &w = MakeWheel( 20 );
	w.ChangeMusic( +1 );
	ASSERT_EQ( w.GetPositionOffset(), 1 );
	w.Update( 0.1f );
	// The speed is 0.2 plus twice the offset: from 1 it is 2.2 rows a second, so 0.1 s leaves
	// 0.78. From there it is 1.76, and 0.05 s leaves 0.692. The constant part is what brings the
	// offset to exactly 0 in finite time.
	EXPECT_NEAR( w.GetPositionOffset(), 1 - ( 0.2f + 1 / 0.5f ) * 0.1f, 1e-5 );
	const float o = w.GetPositionOffset();
	w.Update( 0.05f );
	EXPECT_NEAR( w.GetPositionOffset(), o - ( 0.2f + o / 0.5f ) * 0.05f, 1e-5 );
	for( int i = 0; i < 100; ++i )
		w.Update( 0.05f );
	EXPECT_EQ( w.GetPositionOffset(), 0 );
	EXPECT_TRUE( w.IsSettled() );
}

TEST_F( WheelTest, PlaceholderComesAndGoes )
{
	m_pWheel.reset( new RecordingWheel );
	m_pWheel->Load( "TestWheel" );
	RecordingWheel &w = *m_pWheel;
	EXPECT_TRUE( w.IsEmpty() );
	// The placeholder fills the rows but is not handed out as a record.
	EXPECT_EQ( w.GetItem( 0 ), nullptr );
	EXPECT_EQ( w.GetRow( 4 )->GetText().GetText(), "- EMPTY -" );

	w.AddItem( new WheelItemBaseData( TYPE_GENERIC, "one", RageColor( 0, 1, 0, 1 ) ) );
	EXPECT_FALSE( w.IsEmpty() );
	// The first real entry takes the placeholder's place, so the count is 1 before and after;
	// IsEmpty is what tells the two apart.
	ASSERT_EQ( w.GetNumItems(), 1 );
	EXPECT_EQ( w.GetItem( 0 )->m_sText, "one" );
	for( int i = 0; i < 9; ++i )
		EXPECT_EQ( w.GetRow( i )->GetText().GetText(), "one" );

	w.RemoveItem( 0 );
	EXPECT_TRUE( w.IsEmpty() );
	EXPECT_EQ( w.GetNumItems(), 1 );
	const WheelItemBase &mid = *w.GetRow( 4 );
	EXPECT_EQ( mid.GetText().GetText(), "- EMPTY -" );
	// Red belongs to the placeholder and green to the removed entry, so this shows that the row
	// took the new colour along with the text.
	EXPECT_EQ( mid.GetColor(), RageColor( 1, 0, 0, 1 ) );
	EXPECT_EQ( Dest( mid.GetText() ).diffuse[0], RageColor( 1, 0, 0, 1 ) );
	EXPECT_EQ( w.GetLastSelectedItem(), nullptr );
	w.RemoveItem( 0 ); // the placeholder is not a record to remove
	EXPECT_EQ( w.GetNumItems(), 1 );
}

TEST_F( WheelTest, OutOfRangeIndexesAreIgnored )
{
	RecordingWheel &w = MakeWheel( 3 );
	// Valid indexes are 0 to 2; 3 and -1 are the nearest on either side.
	w.RemoveItem( 3 );
	w.RemoveItem( -1 );
	EXPECT_EQ( w.GetNumItems(), 3 );
	EXPECT_EQ( w.GetItem( -1 ), nullptr );
	EXPECT_EQ( w.GetItem( 3 ), nullptr );

	w.Select();
	EXPECT_EQ( w.GetLastSelectedItem(), w.GetItem( 0 ) );
	// Removing the selected entry must also clear the remembered selection, which would otherwise
	// point to a record that is gone.
	w.RemoveItem( 0 );
	EXPECT_EQ( w.GetLastSelectedItem(), nullptr );
}

TEST_F( WheelTest, SecondExtraStageLocksTheWheelAfterItsTween )
{
	for( bool bExtra2: { true, false } )
	{
		GAMESTATE->m_iCurrentStageIndex = bExtra2 ? PREFSMAN->m_iSongsPerPlay.Get() + 1 : 0;
		RecordingWheel &w = MakeWheel( 5 );
		// The screen manager serves both passes, so its count is taken anew each time.
		const int iStarts = SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_START );
		w.TweenOnScreen( false );
		EXPECT_EQ( w.GetState(), STATE_TWEENING_ON_SCREEN );
		const float fTime = w.GetTweenTimeLeft();
		EXPECT_GT( fTime, 0.5f );
		// The state outlasts the tween by 0.1 s: 0.05 s past its end the wheel is still tweening,
		// 0.15 s past it the state has changed.
		StepsOver( w, fTime + 0.05f );
		EXPECT_EQ( w.GetState(), STATE_TWEENING_ON_SCREEN );
		StepsOver( w, 0.1f );
		EXPECT_EQ( w.GetState(), bExtra2 ? STATE_LOCKED : STATE_SELECTING ) << bExtra2;
		EXPECT_EQ( SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_START ) - iStarts, bExtra2 ? 1 : 0 );
		// Locking on arrival gives no push; the wobble comes only with an attempt to move.
		EXPECT_EQ( w.GetLockedWheelVelocity(), 0 );
	}
}

TEST_F( WheelTest, LockedWheelWobblesBackWithoutMoving )
{
	GAMESTATE->m_iCurrentStageIndex = PREFSMAN->m_iSongsPerPlay.Get() + 1;
	RecordingWheel &w = MakeWheel( 5 );
	w.TweenOnScreen( false );
	StepsOver( w, 2 );
	ASSERT_EQ( w.GetState(), STATE_LOCKED );
	// Both ways of asking for a move must end alike. The second pass relies on the first having
	// brought the wheel back to rest.
	for( int iHow = 0; iHow < 2; ++iHow )
	{
		const int iLocked = Started( "TestWheel locked.wav" ), iChanges = Changes();
		if( iHow == 0 )
			w.Move( +1 );
		else
			w.ChangeMusicUnlessLocked( +1 );
		EXPECT_EQ( w.GetCurrentIndex(), 0 );
		EXPECT_EQ( w.GetLockedWheelVelocity(), 7 );
		EXPECT_EQ( Started( "TestWheel locked.wav" ) - iLocked, 1 );
		float fMax = 0;
		for( int i = 0; i < 100; ++i )
		{
			// A long frame is integrated in slices: the offset swings out
			// at most one slice beyond the clamp.
			w.Update( i % 2 ? 0.25f : 0.03f );
			fMax = std::max( fMax, std::fabs( w.GetPositionOffset() ) );
			// The bound follows the velocity left after the update: 1.1 at a velocity of 7, down
			// to 0.4 at rest.
			EXPECT_LE( std::fabs( w.GetPositionOffset() ), 0.3f + std::fabs( w.GetLockedWheelVelocity() ) * 0.1f + 0.1f );
		}
		// Proves that the wheel did swing, since one that ignored the push would meet the other
		// checks as well.
		EXPECT_GT( fMax, 0.05f );
		EXPECT_EQ( w.GetPositionOffset(), 0 );
		EXPECT_EQ( w.GetLockedWheelVelocity(), 0 );
		EXPECT_EQ( w.GetCurrentIndex(), 0 );
		EXPECT_EQ( Changes(), iChanges );
		EXPECT_TRUE( w.IsSettled() );
	}
}

TEST_F( WheelTest, LockedRowsAreGrayedAndKeepTheirColours )
{
	GAMESTATE->m_iCurrentStageIndex = PREFSMAN->m_iSongsPerPlay.Get() + 1;
	RecordingWheel &w = MakeWheel( 5 );
	w.TweenOnScreen( false );
	StepsOver( w, 2 );
	ASSERT_EQ( w.GetState(), STATE_LOCKED );
	for( int i = 0; i < 9; ++i )
	{
		// Colours unlike the gray overlay, so a draw that left its own colour or glow behind in
		// the bar would show up below.
		w.GetRow( i )->GetBar()->SetDiffuse( RageColor( 0.2f, 0.4f, 0.6f, 1 ) );
		w.GetRow( i )->GetBar()->SetGlow( RageColor( 1, 1, 1, 0.25f ) );
	}
	// The second frame would reveal graying that piles up or is carried over from the first.
	for( int iFrame = 0; iFrame < 2; ++iFrame )
	{
		m_Display->Clear();
		w.Draw();
		int iBlackGlows = 0;
		for( const auto &d: m_Display->Draws() )
			if( d.state.textureMode == RageDisplay_Recording::TEXMODE_GLOW && !d.aVertices.empty() &&
				d.aVertices[0].c == PackedColor( RageColor( 0, 0, 0, 0.5f ) ) )
				++iBlackGlows;
		EXPECT_EQ( iBlackGlows, 6 ); // the seven rows in view but the middle one
		for( int i = 0; i < 9; ++i )
		{
			// Rows 0 and 8 are out of view and so are never grayed, and the middle row keeps its
			// full colour.
			EXPECT_EQ( w.GetRow( i )->GetPercentGray(), i == 4 || i == 0 || i == 8 ? 0 : 0.5f ) << i;
			const Actor::TweenState &s = Dest( w.GetRow( i )->GetBar() );
			EXPECT_EQ( s.diffuse[0], RageColor( 0.2f, 0.4f, 0.6f, 1 ) ) << i;
			EXPECT_EQ( s.glow, RageColor( 1, 1, 1, 0.25f ) ) << i;
		}
	}
}

TEST_F( WheelTest, LayoutTable )
{
	// Flat rows are 40 pixels apart and x is the offset times ItemCurveX, rounded: 0.25 * 10 = 2.5
	// gives 3, and -2.5 gives -3. The 3D case matches a circle of radius 100 at 20 degrees a row:
	// y is 100 * sin 20 = 34.202 and z is 100 * (cos 20 - 1) = -6.031, with x left unrounded.
	struct { const char *szMetrics; float o, x, y, z, rx; } aCases[] = {
		{ "NoCurving=1\nItemCurveX=10\n", 1.5f, 15, 60, 0, 0 },
		{ "NoCurving=1\nItemCurveX=10\n", 0.25f, 3, 10, 0, 0 },
		{ "NoCurving=1\nItemCurveX=10\n", -0.25f, -3, -10, 0, 0 },
		{ "NoCurving=0\nItemCurveX=100\n", 2, 20, 80, 0, 0 },
		{ "Use3D=1\nItemCurveX=50\n", 1, 2.512f, 34.202f, -6.031f, 20.0f },
	};
	for( const auto &c: aCases )
	{
		// SetMetrics appends, so without this the lines of earlier cases would stay in the
		// metrics.
		m_sExtra.clear();
		SetMetrics( std::string( "[TestWheel]\n" ) + c.szMetrics );
		RecordingWheel &w = MakeWheel( 3 );
		const WheelBase::ItemPosition p = w.GetItemPosition( c.o );
		SCOPED_TRACE( ssprintf( "%s o %g", c.szMetrics, c.o ) );
		EXPECT_NEAR( p.x, c.x, 1e-3 );
		EXPECT_NEAR( p.y, c.y, 1e-3 );
		EXPECT_NEAR( p.z, c.z, 1e-3 );
		EXPECT_NEAR( p.fRotationX, c.rx, 1e-3 );
	}
}

TEST_F( WheelTest, RowsDrawOutsideInAndSkipRowsOutOfView )
{
	RecordingWheel &w = MakeWheel( 20 );
	w.Draw();
	// Rows 0 and 8 lie 4 rows out, beyond "NumWheelItems" 7 / 2.
	EXPECT_EQ( w.m_aDrawn, ( std::vector<int>{ 1, 2, 3, 7, 6, 5, 4 } ) );
	EXPECT_EQ( Dest( w.GetRow( 5 ) ).pos.y, 40 );
	w.m_aDrawn.clear();
	w.ChangeMusic( +1 ); // offset 1: row 0 comes into view, row 7 leaves it
	w.Draw();
	// Each row now lies at i - 4 + 1: row 0 at -3 is in view, row 7 at 4 is not.
	EXPECT_EQ( w.m_aDrawn, ( std::vector<int>{ 0, 1, 2, 3, 6, 5, 4 } ) );
}

TEST_F( WheelTest, ScrollBarShowsTheRingsShareOfTheList )
{
	// Nine rows of 100 entries are a share of 0.09, centred on entry 0: from -0.045 to 0.045. The
	// part below zero wraps, leaving 9 pixels at each end of the bar.
	RecordingWheel &w = MakeWheel( 100 );
	w.Update( 0 );
	const ScrollBar &bar = w.GetScrollBar();
	EXPECT_NEAR( Top( bar.GetThumbPart( 0 ) ), -100, 1e-3 );
	EXPECT_NEAR( Bottom( bar.GetThumbPart( 0 ) ), -100 + 0.045f * 200, 1e-2 );
	EXPECT_NEAR( Top( bar.GetThumbPart( 1 ) ), 100 - 0.045f * 200, 1e-2 );
	EXPECT_NEAR( Bottom( bar.GetThumbPart( 1 ) ), 100, 1e-3 );

	// This destroys the first wheel, and with it the scroll bar that the reference above names. A
	// list of just nine entries fills the whole bar, drawn as the second piece.
	RecordingWheel &w9 = MakeWheel( 9 );
	w9.Update( 0 );
	EXPECT_NEAR( Top( w9.GetScrollBar().GetThumbPart( 1 ) ), -100, 1e-3 );
	EXPECT_NEAR( Bottom( w9.GetScrollBar().GetThumbPart( 1 ) ), 100, 1e-3 );
	EXPECT_EQ( Dest( w9.GetScrollBar() ).pos.x, 200 );
}

TEST_F( WheelTest, TweensStartRowByRowAndEndOffScreen )
{
	RecordingWheel &w = MakeWheel( 20 );
	w.TweenOnScreen( false );
	// Row 0 ends 0.2 s after the middle row, four rows away, which comes to 0.05 s a row.
	EXPECT_NEAR( w.GetRow( 0 )->GetTweenTimeLeft() - w.GetRow( 4 )->GetTweenTimeLeft(), 0.2f, 1e-4 );
	StepsOver( w, 2 );
	EXPECT_EQ( w.GetState(), STATE_SELECTING );

	w.TweenOffScreen( false );
	EXPECT_EQ( w.GetState(), STATE_TWEENING_OFF_SCREEN );
	const float fTime = w.GetTweenTimeLeft();
	EXPECT_NEAR( w.GetTimeLeftInState(), fTime + 0.1f, 1e-4 );
	StepsOver( w, fTime + 0.05f );
	EXPECT_EQ( w.GetState(), STATE_TWEENING_OFF_SCREEN );
	StepsOver( w, 0.1f );
	EXPECT_EQ( w.GetState(), STATE_WAITING_OFF_SCREEN );
	// Waiting off screen has no time limit; another second changes nothing.
	StepsOver( w, 1 );
	EXPECT_EQ( w.GetState(), STATE_WAITING_OFF_SCREEN );

	// Changing the sort plays the same tweens four times as fast.
	RecordingWheel &w2 = MakeWheel( 20 );
	w2.TweenOnScreen( false );
	// Kept as a number because the next MakeWheel destroys this wheel.
	const float fNormal = w2.GetRow( 0 )->GetTweenTimeLeft();
	RecordingWheel &w3 = MakeWheel( 20 );
	w3.TweenOnScreen( true );
	EXPECT_NEAR( w3.GetRow( 0 )->GetTweenTimeLeft(), fNormal * 0.25f, 1e-4 );
}

TEST_F( WheelTest, NumWheelItemsMustGiveAUsableRing )
{
	for( const char *sValue: { "-1", "2000" } )
	{
		m_sExtra.clear();
		SetMetrics( std::string( "[TestWheel]\nNumWheelItems=" ) + sValue + "\n" );
		// The wheel is built inside the death statement, so the abort takes place in the child
		// process and the test goes on.
		EXPECT_DEATH( { RecordingWheel w; w.Load( "TestWheel" ); }, "NumWheelItems" ) << sValue;
	}
	// Not a number at all: refused where the metric is read, as 0 rows.
	for( const char *sValue: { "0/0", "1/0", "-math.huge" } )
	{
		m_sExtra.clear();
		SetMetrics( std::string( "[TestWheel]\nNumWheelItems=" ) + sValue + "\n" );
		// Has to exist before Load, which is when the metric is read and the message logged.
		LogCapture log;
		RecordingWheel w;
		w.Load( "TestWheel" );
		// The ring has two rows more than NumWheelItems, so 0 gives 2 just as 7 gives 9.
		EXPECT_EQ( w.GetNumRows(), 2 ) << sValue;
		EXPECT_TRUE( log.Has( "The theme metric 'TestWheel : NumWheelItems' is not a finite number" ) ) << sValue << log.Text();
	}
}

TEST_F( WheelTest, NotifyIconShowsUpToTwoIconsInTurn )
{
	WheelNotifyIcon icon;
	WheelNotifyIcon::Flags f;
	f.iStagesForSong = 1;
	f.iPlayersBestNumber = 1;
	icon.SetFlags( f );
	EXPECT_EQ( icon.GetIcons(), ( std::vector<int>{ 1, 7 } ) );
	// The turn comes from the program clock and not from the delta, which is 0 here: the first
	// icon shows at 10.25 and the second at 10.75.
	Clock() = 10.25f;
	icon.Update( 0 );
	EXPECT_EQ( icon.GetState(), 1 );
	Clock() = 10.75f;
	icon.Update( 0 );
	EXPECT_EQ( icon.GetState(), 7 );

	// Three flags are set now, yet the list still stops at two icons.
	f.iPlayersBestNumber = 2;
	f.bEdits = true;
	f.iStagesForSong = 3;
	icon.SetFlags( f );
	EXPECT_EQ( icon.GetIcons(), ( std::vector<int>{ 2, 4 } ) );

	WheelNotifyIcon::Flags beginner;
	beginner.iStagesForSong = 1;
	beginner.bHasBeginnerOr1Meter = true;
	icon.SetFlags( beginner );
	EXPECT_TRUE( icon.GetIcons().empty() );
	EXPECT_TRUE( icon.EarlyAbortDraw() );

	WheelNotifyIcon::Flags longSong;
	longSong.iStagesForSong = 2;
	icon.SetFlags( longSong );
	EXPECT_EQ( icon.GetIcons(), ( std::vector<int>{ 5 } ) );
	// A single icon is in place straight after SetFlags, with no Update in between.
	EXPECT_EQ( icon.GetState(), 5 );
}

TEST_F( WheelTest, RowShowsAGenericRecordAndRefusesNull )
{
	WheelItemBase row( "WheelItemBase" );
	WheelItemBaseData d( TYPE_GENERIC, "Hello", RageColor( 0, 0, 1, 1 ) );
	row.Load( &d );
	EXPECT_EQ( row.GetText().GetText(), "Hello" );
	EXPECT_EQ( Dest( row.GetText() ).diffuse[0], RageColor( 0, 0, 1, 1 ) );
	// The row keeps the address it was given and makes no copy, so the record has to outlive its
	// use by the row.
	EXPECT_EQ( row.GetData(), &d );
	EXPECT_DEATH( row.Load( nullptr ), "Assertion 'pWID != NULL' failed" );
}

namespace
{
struct TextEntryCall { ScreenMessage sm = SM_None; std::string sQuestion, sAnswer; int iMax = 0; int iCalls = 0; };
// Global because the wheel takes a plain function pointer, which cannot carry any state of its
// own.
TextEntryCall g_TextEntry;
// Only notes its arguments and returns, so Select comes back at once with no prompt opened.
void FakeTextEntry( ScreenMessage sm, const CStdString &sQuestion, const CStdString &sAnswer, int iMax )
{
	g_TextEntry.sm = sm;
	g_TextEntry.sQuestion = sQuestion;
	g_TextEntry.sAnswer = sAnswer;
	g_TextEntry.iMax = iMax;
	++g_TextEntry.iCalls;
}
}

TEST_F( WheelTest, RoomWheelKeepsCreateRoomInFrontOfTheRooms )
{
	g_TextEntry = TextEntryCall();
	RoomWheel::SetTextEntryFn( &FakeTextEntry );
	RoomWheel w;
	w.Load( "RoomWheel" );
	ASSERT_NE( w.GetItem( 0 ), nullptr );
	EXPECT_EQ( w.GetItem( 0 )->m_sText, "Create Room" );
	EXPECT_EQ( w.GetItem( 0 )->m_color, RageColor( 0, 1, 0, 1 ) );
	EXPECT_EQ( w.GetItem( 1 ), nullptr );
	// GetItem counts the "Create Room" entry, while GetNumItems and RemoveItem deal in rooms
	// alone. A room's index for GetItem is therefore one higher than for RemoveItem.
	EXPECT_EQ( w.GetNumItems(), 0 );
	EXPECT_FALSE( w.IsEmpty() );

	// Selecting "Create Room" asks for a name instead of choosing an entry, so no selection is
	// remembered.
	EXPECT_FALSE( w.Select() );
	EXPECT_EQ( w.GetLastSelectedItem(), nullptr );
	EXPECT_EQ( g_TextEntry.iCalls, 1 );
	EXPECT_EQ( g_TextEntry.sm, ScreenMessageHelpers::ToScreenMessage( "SM_BackFromRoomName" ) );
	EXPECT_EQ( g_TextEntry.sQuestion, "Enter Room Name:" );
	EXPECT_EQ( g_TextEntry.sAnswer, "" );
	EXPECT_EQ( g_TextEntry.iMax, 255 );

	w.AddItem( new RoomWheelData( TYPE_GENERIC, "Room A", "first", RageColor( 1, 1, 1, 1 ) ) );
	w.AddItem( new RoomWheelData( TYPE_GENERIC, "Room B", "second", RageColor( 1, 1, 0, 1 ) ) );
	EXPECT_EQ( w.GetNumItems(), 2 );
	// Index 0 is Room A here, the first room, and not "Create Room", which cannot be removed this
	// way.
	w.RemoveItem( 0 );
	ASSERT_EQ( w.GetNumItems(), 1 );
	EXPECT_EQ( w.GetItem( 0 )->m_sText, "Create Room" );
	EXPECT_EQ( w.GetItem( 1 )->m_sText, "Room B" );

	w.ChangeMusic( +1 );
	// The result is false for a room too; what differs is that the room is remembered and no
	// prompt is asked for.
	EXPECT_FALSE( w.Select() );
	EXPECT_EQ( w.GetLastSelectedItem(), w.GetItem( 1 ) );
	EXPECT_EQ( g_TextEntry.iCalls, 1 );

	// The middle row shows Room B: title and description, left-aligned.
	const RoomWheelItem *pRow = dynamic_cast<const RoomWheelItem *>( w.GetRow( 4 ) );
	ASSERT_NE( pRow, nullptr );
	EXPECT_EQ( pRow->GetText().GetText(), "Room B" );
	EXPECT_EQ( pRow->GetDescription().GetText(), "second" );
	EXPECT_EQ( Dest( pRow->GetDescription() ).diffuse[0], RageColor( 1, 1, 0, 1 ) );
	EXPECT_EQ( Dest( pRow->GetText() ).diffuse[0], RageColor( 1, 1, 0, 1 ) );
	EXPECT_EQ( pRow->GetDescription().GetHorizAlign(), 0 );
	EXPECT_EQ( pRow->GetText().GetHorizAlign(), 0 );
	EXPECT_EQ( Dest( pRow->GetDescription() ).pos.x, -100 );
	// The hook is static and outlives this wheel, so it is taken out again for the tests that
	// follow.
	RoomWheel::SetTextEntryFn( nullptr );
}

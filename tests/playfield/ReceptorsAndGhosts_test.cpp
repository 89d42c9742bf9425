/*
 * Tests the receptor row and the ghost arrow row with the default note skin, reading actor state
 * and recorded draws instead of a picture. Both rows load once per test from the same player
 * state. A test then changes options or reports judgments and checks what follows, mostly after a
 * call to Frame, since option changes show up in the rows only once a frame has run.
 */
#include "core/global.h"
#include "PlayfieldTestSupport.h"
#include "../support/ScopedDisplay.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "playfield/GhostArrow.h"
#include "playfield/GhostArrowRow.h"
#include "playfield/HoldGhostArrow.h"
#include "playfield/ReceptorArrowRow.h"
#include "themes/CurrentGame.h"
#include "themes/NoteSkinManager.h"
#include <gtest/gtest.h>

namespace
{
typedef PlayerOptions PO;
}

// The shipped note skins over the recording renderer.
struct ReceptorsAndGhostsTest: NoteSkinFixture, testing::Test
{
	ReceptorArrowRow m_Receptors;
	GhostArrowRow m_Ghosts;

	ReceptorsAndGhostsTest()
	{
		// Load takes no skin name, so the skin has to be current before both rows load.
		NOTESKIN->SetCurrentNoteSkin( "default" );
		m_Receptors.Load( p(), 256 );
		m_Ghosts.Load( p(), 256 );
		NOTESKIN->SetCurrentNoteSkin( "" );
	}
	~ReceptorsAndGhostsTest() override
	{
		// This runs before the base fixture's destructor deletes the skin, font and texture
		// managers.
		m_Ghosts.Unload();
	}
	// Both rows update before either draws, and Clear drops the previous frame's draws, so the
	// recording holds this frame alone.
	void Frame( float fDelta = 1 / 60.f )
	{
		m_Receptors.Update( fDelta );
		m_Ghosts.Update( fDelta );
		m_Display->Clear();
		m_Receptors.Draw();
		m_Ghosts.Draw();
	}
	// The pointers go into the recording's own list, so fetch them again after each Frame.
	std::vector<const RageDisplay_Recording::Draw *> LineStrips() const
	{
		std::vector<const RageDisplay_Recording::Draw *> v;
		for( const auto &d: m_Display->Draws() )
			if( d.kind == RageDisplay_Recording::DRAW_LINE_STRIP )
				v.push_back( &d );
		return v;
	}
	bool Shown( int iCol, bool bBright, TapNoteScore s ) const { return m_Ghosts.GetGhost( iCol, bBright ).GetTapActor( s )->GetVisible(); }
	// Hold judgments are looked up on the column's non-bright ghost.
	bool Shown( int iCol, HoldNoteScore s ) const { return m_Ghosts.GetGhost( iCol, false ).GetHoldActor( s )->GetVisible(); }
};

TEST_F( ReceptorsAndGhostsTest, ShippedSkinLoadsWithoutReports )
{
	EXPECT_EQ( m_Receptors.GetNumCols(), 4 );
	EXPECT_EQ( m_Ghosts.GetNumCols(), 4 );
	EXPECT_FALSE( m_Log.Has( "could not be found" ) ) << m_Log.Text();
	EXPECT_FALSE( m_Log.Has( "Placeholder" ) );
	Frame();
	EXPECT_FALSE( m_Display->Draws().empty() );
}

TEST_F( ReceptorsAndGhostsTest, PlacementFadeAndZoom )
{
	po().m_fDark = 0.5f;
	Frame();
	EXPECT_NEAR( m_Receptors.GetReceptor( 0 ).GetBaseAlpha(), 0.5f, 0.001f );
	po().m_fDark = 1;
	Frame();
	EXPECT_EQ( m_Receptors.GetReceptor( 0 ).GetBaseAlpha(), 0 );
	// Dark goes back to 0 first, so the 0.5 below comes from the fail fade alone; -1 then switches
	// that fade off.
	po().m_fDark = 0;
	m_Receptors.m_fFadeToFailPercent = 0.5f;
	Frame();
	EXPECT_NEAR( m_Receptors.GetReceptor( 0 ).GetBaseAlpha(), 0.5f, 0.001f );
	m_Receptors.m_fFadeToFailPercent = -1;
	Frame();
	EXPECT_EQ( m_Receptors.GetReceptor( 0 ).GetBaseAlpha(), 1 );

	po().m_fScrolls[PO::Reverse] = 1;
	po().m_fEffects[PO::Tiny] = 1;
	Frame();
	for( const Actor *a: { (const Actor *) &m_Receptors.GetReceptor( 1 ), (const Actor *) &m_Ghosts.GetGhost( 1, true ) } )
	{
		// Full Reverse puts both actors at 128, half of the 256 given to Load. Tiny at 1 halves x
		// and y but leaves z at 1.
		EXPECT_NEAR( a->GetCurrentState().pos.y, 128, 0.01f );
		EXPECT_NEAR( a->GetCurrentState().scale.x, 0.5f, 0.001f );
		EXPECT_NEAR( a->GetCurrentState().scale.y, 0.5f, 0.001f );
		EXPECT_NEAR( a->GetCurrentState().scale.z, 1, 0.001f );
	}

	// The depth mode set while the flag was on is expected to remain after a frame with it off.
	po().m_fColumnFlags[PO::ReceptorZBuffer][0] = 1;
	Frame();
	po().m_fColumnFlags[PO::ReceptorZBuffer][0] = 0;
	Frame();
	EXPECT_EQ( m_Receptors.GetReceptor( 0 ).GetZTestMode(), ZTEST_WRITE_ON_PASS );
}

TEST_F( ReceptorsAndGhostsTest, ArrowPathStrips )
{
	Frame();
	EXPECT_TRUE( LineStrips().empty() );
	EXPECT_EQ( m_Display->GetState().cull, CULL_NONE );

	// Five beats at 1/480 beat a point: several strips per column.
	po().m_fAppearances[PO::ArrowPath] = 0.5f;
	po().m_fAppearances[PO::ArrowPathGranulate] = 0.1f;
	po().m_fAppearances[PO::ArrowPathGirth] = 2;
	m_Receptors.m_iLastPixelToDraw = 64;
	Frame();
	std::vector<const RageDisplay_Recording::Draw *> v = LineStrips();
	ASSERT_GE( v.size(), 4u ); // several strips per column
	for( size_t i = 0; i < v.size(); ++i )
	{
		// Five beats at 480 points each make 2400 points, so a column needs at least five strips
		// of 512.
		EXPECT_LE( v[i]->aVertices.size(), 512u );
		EXPECT_EQ( v[i]->state.fLineWidth, 3 );
		EXPECT_EQ( v[i]->state.cull, CULL_NONE );
		EXPECT_EQ( v[i]->aVertices[0].c, PackedColor( RageColor( 1, 1, 1, 0.5f ) ) );
		// A full strip continues in the next one and must share its end point, or the path would
		// show a gap. A shorter strip ends its column, so no join is expected there.
		if( i + 1 < v.size() && v[i]->aVertices.size() == 512 )
			EXPECT_EQ( v[i]->aVertices.back().p.y, v[i + 1]->aVertices.front().p.y );
	}

	// A gradient that hides the first 520 points of column 0: only the rest draws.
	po().m_PathGradient.resize( PO::MAX_COLUMNS );
	// Alpha is 0 up to -0.2 and reaches 1 at -0.19. The 520 hidden points exceed one strip of 512,
	// so a wholly invisible strip must be left out, and each drawn strip must end on a visible
	// point.
	po().m_PathGradient[0].vPositions = { -5, -0.2f, -0.19f };
	po().m_PathGradient[0].vColors = { RageColor( 1, 1, 1, 0 ), RageColor( 1, 1, 1, 0 ), RageColor( 1, 1, 1, 1 ) };
	Frame();
	for( const auto *d: LineStrips() )
		EXPECT_GT( PackedColor( d->aVertices.back().c ).AsUint32() >> 24, 0u );
}

TEST_F( ReceptorsAndGhostsTest, JudgmentFlashes )
{
	m_Ghosts.DidTapNote( 0, TNS_PERFECT, false );
	EXPECT_TRUE( Shown( 0, false, TNS_PERFECT ) );
	EXPECT_FALSE( Shown( 0, true, TNS_PERFECT ) );
	EXPECT_GT( m_Ghosts.GetGhost( 0, false ).GetTapActor( TNS_PERFECT )->GetNumTweens(), 0 );

	m_Ghosts.DidTapNote( 1, TNS_HIT_MINE, false );
	m_Ghosts.DidTapNote( 1, TNS_MISS, false );
	EXPECT_TRUE( Shown( 1, false, TNS_HIT_MINE ) );
	EXPECT_TRUE( Shown( 1, false, TNS_MISS ) );
	// A held note's OK clears the miss flash but leaves the mine explosion showing.
	m_Ghosts.DidHoldNote( 1, HNS_OK, false );
	EXPECT_TRUE( Shown( 1, false, TNS_HIT_MINE ) );
	EXPECT_FALSE( Shown( 1, false, TNS_MISS ) );
	EXPECT_TRUE( Shown( 1, HNS_OK ) );

	po().m_fColumns[PO::HideNoteFlash][2] = 1;
	m_Ghosts.DidTapNote( 2, TNS_GREAT, true );
	// Column 3 gets the same judgment without the option, showing that the hiding is per column.
	m_Ghosts.DidTapNote( 3, TNS_GREAT, true );
	EXPECT_FALSE( Shown( 2, true, TNS_GREAT ) );
	EXPECT_TRUE( Shown( 3, true, TNS_GREAT ) );

	// The hold explosion draws only in a frame the hold was reported active.
	m_Ghosts.SetHoldIsActive( 0 );
	EXPECT_FALSE( m_Ghosts.GetHoldGhost( 0 ).EarlyAbortDraw() );
	// Update uses up the report, so a hold must be reported again for each frame.
	m_Ghosts.Update( 1 / 60.f );
	EXPECT_TRUE( m_Ghosts.GetHoldGhost( 0 ).EarlyAbortDraw() );
}

TEST_F( ReceptorsAndGhostsTest, ColumnOutOfRangeIsFatal )
{
	// Four columns make 4 the first invalid index. The text is matched against the assertion's
	// output, so rewording that condition breaks this test.
	const char *szText = "iCol >= 0 && iCol < m_iNumCols";
	EXPECT_DEATH( m_Receptors.Step( 4, TNS_PERFECT ), szText );
	EXPECT_DEATH( m_Receptors.SetPressed( 4 ), szText );
	EXPECT_DEATH( m_Ghosts.DidTapNote( 4, TNS_PERFECT, false ), szText );
	EXPECT_DEATH( m_Ghosts.SetHoldIsActive( 4 ), szText );
}

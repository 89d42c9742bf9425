// The display's checked drawing wrappers and its frame statistics.
#include "display/RageDisplay.h"
#include "display/RageCompiledGeometry.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include <cmath>

static Preference<bool> g_bLogFPS( "LogFPS", true );

namespace
{
float ProgramClock() { return RageTimer::GetSecondsSinceStart(); }
RageDisplay::StatsClockFn g_pStatsClock = ProgramClock;

// Process-wide, like the stacks: the statistics outlive a renderer switch.
int g_iFramesRenderedSinceLastCheck, g_iFramesRenderedSinceLastReset;
// One-second checks completed since ResetStats, the divisor for the average in g_iCFPS.
int g_iNumChecksSinceLastReset;
int g_iVertsRenderedSinceLastCheck, g_iDrawsSinceLastCheck;
int g_iFPS, g_iCFPS, g_iVPF, g_iDPF, g_iDPS;
float g_fLastCheckTime;
}

// Null brings back the program clock. g_fLastCheckTime keeps its reading from the former clock
// until the next check or ResetStats.
void RageDisplay::SetStatsClockFn( StatsClockFn pfn ) { g_pStatsClock = pfn ? pfn : ProgramClock; }

int RageDisplay::GetFPS() const { return g_iFPS; }
int RageDisplay::GetVPF() const { return g_iVPF; }
int RageDisplay::GetCFPS() const { return g_iCFPS; }
int RageDisplay::GetDPF() const { return g_iDPF; }
int RageDisplay::GetDPS() const { return g_iDPS; }

void RageDisplay::ResetStats()
{
	g_iFramesRenderedSinceLastCheck = g_iFramesRenderedSinceLastReset = 0;
	g_iNumChecksSinceLastReset = 0;
	g_iVertsRenderedSinceLastCheck = g_iDrawsSinceLastCheck = 0;
	g_iFPS = g_iCFPS = g_iVPF = g_iDPF = g_iDPS = 0;
	g_fLastCheckTime = g_pStatsClock();
}

// Counts one frame per call and, once at least a second has passed since the last check, turns the
// counters into the published figures. Between checks the getters keep returning the previous
// ones.
void RageDisplay::ProcessStatsOnFlip()
{
	++g_iFramesRenderedSinceLastCheck;
	++g_iFramesRenderedSinceLastReset;

	const float fNow = g_pStatsClock();
	if( fNow - g_fLastCheckTime < 1.0f )
		return;
	g_fLastCheckTime = fNow;
	++g_iNumChecksSinceLastReset;

	g_iFPS = g_iFramesRenderedSinceLastCheck;
	g_iCFPS = g_iFramesRenderedSinceLastReset / g_iNumChecksSinceLastReset;
	// g_iFPS is at least 1, as this frame was counted above, so the divisions hold. With 120
	// frames, 48000 vertices and 600 draws, VPF is 400, DPF 5 and DPS 600. Counters are cleared
	// only after they have been read.
	g_iVPF = g_iVertsRenderedSinceLastCheck / g_iFPS;
	g_iDPF = g_iDrawsSinceLastCheck / g_iFPS;
	g_iDPS = g_iDrawsSinceLastCheck;
	g_iFramesRenderedSinceLastCheck = g_iVertsRenderedSinceLastCheck = g_iDrawsSinceLastCheck = 0;

	if( g_bLogFPS && LOG )
		LOG->Trace( "FPS: %d, CFPS %d, VPF: %d, DPF: %d, DPS: %d", g_iFPS, g_iCFPS, g_iVPF, g_iDPF, g_iDPS );
}

CStdString RageDisplay::GetStats() const
{
	CStdString s;
	// g_iFPS is 0 only until the first check after a start or reset, so dashes mean there is no
	// measurement yet.
	if( g_iFPS != 0 )
		s = ssprintf( "%i FPS\n%i av FPS\n%i VPF\n%i DPF\n%i DPS", g_iFPS, g_iCFPS, g_iVPF, g_iDPF, g_iDPS );
	else
		s = "-- FPS\n-- av FPS\n-- VPF\n-- DPF\n-- DPS";
	return s + "\n" + GetApiDescription();
}

static void CountDraw( int iVerts )
{
	g_iVertsRenderedSinceLastCheck += iVerts;
	++g_iDrawsSinceLastCheck;
}

void RageDisplay::DrawQuads( const RageColorVertex v[], int iNumVerts )
{
	ASSERT( (iNumVerts%4) == 0 );
	if( iNumVerts == 0 )
		return;
	DrawQuadsInternal( v, iNumVerts );
	if( m_bCountDraws )
		CountDraw( iNumVerts );
}

void RageDisplay::DrawQuadStrip( const RageColorVertex v[], int iNumVerts )
{
	// Two vertices pass this check but make no quad, so they return below undrawn and uncounted.
	ASSERT( (iNumVerts%2) == 0 );
	if( iNumVerts < 4 )
		return;
	DrawQuadStripInternal( v, iNumVerts );
	if( m_bCountDraws )
		CountDraw( iNumVerts );
}

void RageDisplay::DrawFan( const RageColorVertex v[], int iNumVerts )
{
	ASSERT( iNumVerts >= 3 );
	DrawFanInternal( v, iNumVerts );
	if( m_bCountDraws )
		CountDraw( iNumVerts );
}

void RageDisplay::DrawStrip( const RageColorVertex v[], int iNumVerts )
{
	ASSERT( iNumVerts >= 3 );
	DrawStripInternal( v, iNumVerts );
	if( m_bCountDraws )
		CountDraw( iNumVerts );
}

void RageDisplay::DrawTriangles( const RageColorVertex v[], int iNumVerts )
{
	// An empty list is allowed and leaves before the assert; one or two vertices fail it.
	if( iNumVerts == 0 )
		return;
	ASSERT( iNumVerts >= 3 );
	DrawTrianglesInternal( v, iNumVerts );
	if( m_bCountDraws )
		CountDraw( iNumVerts );
}

void RageDisplay::DrawCompiledGeometry( const RageCompiledGeometry *p, int iMeshIndex, const std::vector<msMesh> &vMeshes )
{
	// The index is checked here because DrawCompiledGeometryInternal is not given the meshes.
	ASSERT( iMeshIndex >= 0 && iMeshIndex < (int) vMeshes.size() );
	DrawCompiledGeometryInternal( p, iMeshIndex );
	if( m_bCountDraws )
		CountDraw( (int) vMeshes[iMeshIndex].Triangles.size() );
}

void RageDisplay::DrawLineStrip( const RageColorVertex v[], int iNumVerts, float fLineWidth )
{
	if( iNumVerts < 2 )
		return;
	// Not counted here: the default version below draws through DrawQuads, which does its own
	// counting. DrawCircle likewise leaves it to DrawFan.
	DrawLineStripInternal( v, iNumVerts, fLineWidth );
}

void RageDisplay::DrawCircle( const RageColorVertex &v, float fRadius )
{
	DrawCircleInternal( v, fRadius );
}

void RageDisplay::DrawLineStripInternal( const RageColorVertex v[], int iNumVerts, float fLineWidth )
{
	ASSERT( iNumVerts >= 2 );
	// Each segment is its own quad: segments are neither joined nor capped.
	for( int i = 0; i + 1 < iNumVerts; ++i )
	{
		const RageColorVertex &p1 = v[i], &p2 = v[i + 1];
		const float dx = p2.p.x - p1.p.x, dy = p2.p.y - p1.p.y;
		const float fLength = std::sqrt( dx * dx + dy * dy );
		// A segment of no length has no direction: it stays a point, not NaN.
		const float fScale = fLength > 0 ? fLineWidth / 2 / fLength : 0;
		// The offset is the segment's direction turned by a right angle and scaled to half the
		// width. From (0,0) to (10,0) with width 4, fScale is 0.2 and the offset (0,-2), giving
		// corners (0,-2), (0,2), (10,2) and (10,-2).
		const float ox = dy * fScale, oy = -dx * fScale;

		// Copying the end points keeps their colour, uv and z; only x and y are shifted.
		RageColorVertex quad[4] = { p1, p1, p2, p2 };
		quad[0].p.x += ox; quad[0].p.y += oy;
		quad[1].p.x -= ox; quad[1].p.y -= oy;
		quad[2].p.x -= ox; quad[2].p.y -= oy;
		quad[3].p.x += ox; quad[3].p.y += oy;
		DrawQuads( quad, 4 );
	}
}

void RageDisplay::DrawCircleInternal( const RageColorVertex &p, float fRadius )
{
	const int iSubdivisions = 32;
	// The centre plus 33 rim points: the last one, at a full turn, repeats the first to close the
	// fan.
	RageColorVertex v[iSubdivisions + 2];
	v[0] = p;
	for( int i = 0; i < iSubdivisions + 1; ++i )
	{
		// The cast keeps the division from truncating to 0 for every i below 32. At i = 8 the
		// angle is a quarter turn, which puts the point at about (0, -fRadius) from the centre.
		const float fRotation = float( i ) / iSubdivisions * 2 * PI;
		v[i + 1] = p;
		v[i + 1].p.x += RageFastCos( fRotation ) * fRadius;
		v[i + 1].p.y += -RageFastSin( fRotation ) * fRadius;
	}
	DrawFan( v, iSubdivisions + 2 );
}

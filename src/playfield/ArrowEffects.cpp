/*
 * Works out where a note is drawn from its beat and the player's options, in two stages.
 * NoteScrollOffset turns a beat into a distance along the lane, bent by the acceleration and speed
 * options; NotePositionX, NotePositionY and NotePositionZ then take that distance and add up the
 * terms of the unnamed namespace for their axis. NoteScrollOffsetFromPositionY goes back from a
 * drawn y to a distance, and the two BeatToDraw functions search NoteScrollOffset for the beats at
 * the edges of the view. The state kept between calls is g_Expand, which NoteScrollOffset advances
 * while Expand or TanExpand is on.
 */
#include "core/global.h"
#include "playfield/ArrowEffects.h"
#include "core/RandomGenerator.h"
#include "playfield/ArrowEffectsTerms.h"
#include "songs/Song.h"
#include <cfloat>
#include <cstdint>

using namespace ArrowTerms;

namespace
{
const float PI_F = 3.1415927410125732f;

// Expand and TanExpand share one accumulated time, each fed by its own
// timer on the program clock; the freeze flag drops the deltas.
struct ExpandClock
{
	bool bStarted[2] = { false, false };
	float fLast[2] = { 0, 0 };
	float fElapsed = 0;

	// The first call for a timer adds nothing, so switching an effect on does not make the sum
	// jump. Calls at an unchanged program time add 0, so asking again for another note is
	// harmless. With both timers running, a step of 0.016 s adds 0.032 to the shared sum.
	float Tick( int i )
	{
		const float fNow = Actor::GetProgramTime();
		const float fDelta = bStarted[i] ? fNow - fLast[i] : 0;
		bStarted[i] = true;
		// Stored even while frozen; otherwise the whole frozen span would be added in one go on
		// release.
		fLast[i] = fNow;
		if( !( GAMESTATE && GAMESTATE->m_bFreeze ) )
			fElapsed += fDelta;
		return fElapsed;
	}
};
ExpandClock g_Expand;

// The tornado window of column c: w columns either side; the cosine or the
// tangent of the note's angle in it, mapped back onto the window's range.
float TornadoTerm( const PlayerState *ps, int c, float y, int w, float fLevel, float fPeriod, float fOffset, bool bTan )
{
	const int iCols = NumCols();
	// Clamping cuts the window at the field's edges: with 8 columns, c = 0 and w = 2 it covers
	// columns 0 to 2.
	const int iFirst = clamp( c - w, 0, iCols - 1 ), iLast = clamp( c + w, 0, iCols - 1 );
	float fLo = FLT_MAX, fHi = FLT_MIN; // FLT_MIN: the smallest positive float
	for( int i = iFirst; i <= iLast; ++i )
	{
		fLo = std::min( fLo, ColX( ps, i ) );
		fHi = std::max( fHi, ColX( ps, i ) );
	}
	// Places the column in the window as -1 to 1, the domain acosf needs. A column three quarters
	// across gives 0.5, and a wave value of 0.5 maps back to three quarters below, so the term is
	// then 0: the result is a displacement from the column's own x.
	const float fBetween = ( ColX( ps, c ) - fLo ) * 2 / ( fHi - fLo ) - 1;
	const float fAngle = acosf( fBetween ) + ( fOffset + y ) * ( fPeriod * 6 + 6 ) / SH();
	const float v = bTan ? Tan( ps, fAngle ) : ClipCos( ps, fAngle );
	return ( fLo + ( v + 1 ) * ( fHi - fLo ) * 0.5f - ColX( ps, c ) ) * fLevel;
}

float BeatTerm( const PlayerState *ps, float y, float fLevel, float fOffset, float fMult, float fPeriod, float fCap )
{
	const float fBPS = GAMESTATE ? GAMESTATE->m_fCurBPS : 0;
	// With fCap 0, fast songs pulse less often. At 5 beats per second K is 2: b is halved, so a
	// pulse comes on every second beat, and the shares of b it takes up are halved too.
	const int K = std::max( ToInt( fBPS * 60 / 150.0 ), 1 );
	const float fAccel = fCap == 0 ? 0.2f / K : 0.2f;
	const float fTotal = fCap == 0 ? 0.5f / K : 0.5f;
	// Adding fAccel starts the rise early, so that the peak falls on the beat: with K = 1 and no
	// offset or multiplier, beat 4 gives b = 4.2, just where the rise ends.
	float b = ( fAccel + ( GAMESTATE ? GAMESTATE->m_fSongBeatVisible : 0 ) + fOffset ) * ( 1 + fMult );
	if( fCap == 0 )
		b /= K;
	if( b < 0 )
		return 0;
	const int n = ToInt( b );
	const float f = b - float( n );
	if( f >= fTotal )
		return 0;
	// Rises as a square to 1 at fAccel, then falls back to 0 at fTotal. With 0.2 and 0.5, f = 0.1
	// gives 0.25 and f = 0.35 gives 0.75.
	float fAmount = f < fAccel ? ( f / fAccel ) * ( f / fAccel ) : 1 - ( ( f - fAccel ) / ( fTotal - fAccel ) ) * ( ( f - fAccel ) / ( fTotal - fAccel ) );
	// Odd pulses push the other way, so the notes sway from side to side.
	if( n % 2 != 0 )
		fAmount = -fAmount;
	return fAmount * 20 * ClipSin( ps, y / ( fPeriod * 15 + 15 ) + PI_F / 2 ) * fLevel;
}

// A ramp from 0 at the start to 64 * level at the end, held from there on. Start 1 and end 3 give
// s = 64 and e = 192, so y = 128 yields 32 at level 1. If the end is not beyond the start, every y
// past s is also past e and returns early, so the division never sees e - s = 0.
float FallTerm( const PlayerState *ps, int c, float y, int iLevel, int iStart, int iEnd )
{
	const float fLevel = Flag( ps, iLevel, c ), s = 64 * Flag( ps, iStart, c ), e = 64 * Flag( ps, iEnd, c );
	if( fLevel == 0 || !( y > s ) )
		return 0;
	if( y > e )
		return 64 * fLevel;
	return ( y - s ) / ( e - s ) * 64 * fLevel;
}

float BumpyTerm( float fWave, float fLevel ) { return fLevel * 40 * fWave; }
// The offset counts in units of 100 pixels. Period 0 means 16 pixels per radian, about 100 pixels
// for a full wave; period 1 doubles that.
float BumpyArg( float y, float fPeriod, float fOffset ) { return ( y + 100 * fOffset ) / ( 16 + 16 * fPeriod ); }

// Bumpy, its per-column, tangent and per-column tangent forms on one axis.
float BumpyFamily( const PlayerState *ps, int c, float y, int iBumpy, int iColBumpy, int iTanBumpy, int iColTanBumpy )
{
	// Periods and offsets are read at the level's index plus 1 and plus 2, so those options must
	// stay next to each other in this order.
	float r = 0;
	if( Eff( ps, iBumpy ) != 0 )
		r += BumpyTerm( ClipSin( ps, BumpyArg( y, Eff( ps, iBumpy + 1 ), Eff( ps, iBumpy + 2 ) ) ), Eff( ps, iBumpy ) );
	if( Col( ps, iColBumpy, c ) != 0 )
		r += BumpyTerm( ClipSin( ps, BumpyArg( y, Col( ps, iColBumpy + 1, c ), Col( ps, iColBumpy + 2, c ) ) ), Col( ps, iColBumpy, c ) );
	if( Eff( ps, iTanBumpy ) != 0 )
		r += BumpyTerm( Tan( ps, BumpyArg( y, Eff( ps, iTanBumpy + 1 ), Eff( ps, iTanBumpy + 2 ) ) ), Eff( ps, iTanBumpy ) );
	if( Col( ps, iColTanBumpy, c ) != 0 )
		r += BumpyTerm( ClipSin( ps, BumpyArg( y, Eff( ps, iTanBumpy + 1 ), Eff( ps, iTanBumpy + 2 ) ) ), Col( ps, iColTanBumpy, c ) );
	return r;
}

// Drunk and its tangent form: the four options Level, Period, Speed, Offset.
float DrunkFamily( const PlayerState *ps, int c, float y, float T, int iDrunk, int iTanDrunk )
{
	float r = 0;
	for( int k = 0; k < 2; ++k )
	{
		const int i = k == 0 ? iDrunk : iTanDrunk;
		const float fLevel = Eff( ps, i );
		if( fLevel == 0 )
			continue;
		// Three phases add up: time, 0.2 radians from one column to the next at offset 0, and 10
		// radians over a screen height at period 0. The column part is what keeps the lanes from
		// swaying as one.
		const float fAngle = T * ( Eff( ps, i + 2 ) + 1 ) + c * ( Eff( ps, i + 3 ) * 0.2f + 0.2f ) +
			y * ( 10 + 10 * Eff( ps, i + 1 ) ) / SH();
		r += k == 0 ? ClipCos( ps, fAngle ) * 64 * 0.5f * fLevel : Tan( ps, fAngle ) * TanFactor( ps, 64 * 0.5f ) * fLevel;
	}
	return r;
}

// The swing widens in proportion to y and is 0 at or below y = 0. The Y axis asks for the sine, X
// and Z for the cosine.
float SpiralTerm( const PlayerState *ps, float y, int i, bool bSine )
{
	const float fLevel = Eff( ps, i );
	if( fLevel == 0 || !( y > 0 ) )
		return 0;
	const float v = y * ( 1 + Eff( ps, i + 1 ) ) + Eff( ps, i + 2 );
	return y * fLevel * ( bSine ? ClipSin( ps, v ) : ClipCos( ps, v ) );
}

// Digital (i: Level, Steps, Period, Offset), square and bounce (Level,
// Period, Offset), with the wave's base length B.
float DigitalTerm( const PlayerState *ps, float y, int i, bool bTan, float B )
{
	const float fLevel = Eff( ps, i );
	if( fLevel == 0 )
		return 0;
	const float fSteps = Eff( ps, i + 1 );
	const float v = ( y + Eff( ps, i + 3 ) ) / ( B + B * Eff( ps, i + 2 ) );
	const float s = bTan ? Tan( ps, v ) : ClipSin( ps, v );
	// Rounds the wave to 1 + steps levels on each side of 0, then scales it back to 32 pixels per
	// level. With 1 step, a wave value of 0.3 becomes 0.6, rounds to 1 and yields 16 pixels.
	return RoundHalfAway( ( 1 + fSteps ) * s ) * 64 * 0.5f * fLevel / ( fSteps + 1 );
}
float SquareTerm( const PlayerState *ps, float y, int i, float B, bool bBounce )
{
	const float fLevel = Eff( ps, i );
	if( fLevel == 0 )
		return 0;
	const float s = ClipSin( ps, ( y + Eff( ps, i + 2 ) ) / ( B + B * Eff( ps, i + 1 ) ) );
	// Bounce folds the negative half of the wave up, so its sign is that of the level. The square
	// form below jumps between the two extremes and takes the negative one when s is exactly 0.
	if( bBounce )
		return s > 0 ? 32 * fLevel * s : -32 * fLevel * s;
	return s > 0 ? 32 * fLevel : -32 * fLevel;
}
float ZigzagTerm( const PlayerState *ps, float y, int i )
{
	const float fLevel = Eff( ps, i );
	if( fLevel == 0 )
		return 0;
	const float s = ClipSin( ps, PI_F / ( 1 + Eff( ps, i + 1 ) ) * ( y + 100 * Eff( ps, i + 2 ) ) / 64 );
	// The arcsine of a sine is a triangle wave between -pi/2 and pi/2, and 0.63661975 (2/pi)
	// brings that to -1 to 1. At period and offset 0, y = 16 yields 16 pixels and y = 32 the peak
	// of 32.
	return asinf( s ) * 0.63661975f * 64 * 0.5f * fLevel;
}
float SawtoothTerm( const PlayerState *ps, float y, int i )
{
	const float fLevel = Eff( ps, i );
	if( fLevel == 0 )
		return 0;
	const float v = y * 0.5f / ( 1 + Eff( ps, i + 1 ) ) / 64;
	// floorf, unlike a cast to int, keeps the ramp running the same way below 0: at period 0, y =
	// -32 gives v = -0.25, a fraction of 0.75 and so 48 pixels.
	return ( v - floorf( v ) ) * 64 * fLevel;
}
float PowerTerm( const PlayerState *ps, float y, int i, int iPower )
{
	const float fLevel = Eff( ps, i );
	if( fLevel == 0 )
		return 0;
	// The power is taken in units of 64 pixels: y = 128 at level 1 and offset 0 yields 4 for the
	// square and 8 for the cube.
	const float u = ( y + Eff( ps, i + 1 ) ) / 64;
	return fLevel * ( iPower == 2 ? u * u : u * u * u );
}
// Scales with where the note already stands, its column's x plus fSoFar, so callers must add every
// other term of the axis first.
float AttenuateTerm( const PlayerState *ps, int c, float y, float fSoFar, int i )
{
	const float fLevel = Eff( ps, i );
	if( fLevel == 0 )
		return 0;
	const float a = ( y + 64 * Eff( ps, i + 1 ) ) / 64;
	return ( ( fSoFar + ColX( ps, c ) ) / 64 ) * fLevel * a * a;
}
float TipsyAngle( const PlayerState *ps, int c, float T, int i, float fColumnStep )
{
	return T * ( Eff( ps, i + 1 ) * 1.2f + 1.2f ) + ( Eff( ps, i + 2 ) * fColumnStep + fColumnStep ) * c;
}
float MoveTerm( const PlayerState *ps, int iArray, int c ) { return 64 * Col( ps, iArray, c ); }
}

void ResetExpandClock() { g_Expand = ExpandClock(); }

// Despite the name, the result is in beats when the option picks the third source. A multiplier of
// 0 leaves the speed as it is: a source of 10 with offset 2 gives 12, and with multiplier 1 it
// gives 24.
float ModTimerSeconds( const PlayerState *ps )
{
	const PlayerOptions &po = Opts( ps );
	float fSource;
	if( po.m_fGlobalModTimer < 0.5f )
		fSource = Actor::GetProgramTime();
	else if( po.m_fGlobalModTimer < 1.5f )
		fSource = GAMESTATE ? GAMESTATE->m_fMusicSeconds : 0;
	else
		fSource = GAMESTATE ? GAMESTATE->m_fSongBeatVisible : 0;
	return ( fSource + po.m_fGlobalModTimeOffset ) * ( po.m_fGlobalModTimerMult + 1 );
}

float NoteFieldHeight( const PlayerState *ps ) { return SH() + 200 * fabsf( Opts( ps ).m_fViewTilt ); }

// Reads a curve through the points (64 * p[i], v[i] * k) at position f. A type up to 0 is linear,
// up to 1 eased, above 1 a Catmull-Rom curve. The points used must have rising positions; a
// falling position or two all-zero points in a row mark the end, and the last value holds from
// there. With p = 0, 1, 2, 0 and f = 200, the linear form returns Val( 2 ).
float EvaluateModSpline( const float *v, const float *p, float f, float k, float fType )
{
	const int N = PlayerOptions::NUM_SPLINE_POINTS;
	auto Val = [&]( int i ) { return v[i] * k; };
	if( fType <= 1 )
	{
		const bool bEased = fType > 0;
		float fResult = Val( 0 );
		for( int i = 0; i < N - 1; ++i )
		{
			const float a = 64 * p[i], b = 64 * p[i + 1];
			if( b < a || ( p[i] == 0 && p[i + 1] == 0 && v[i] == 0 && v[i + 1] == 0 ) )
				return Val( i );
			if( !( f > a ) )
				break;
			// Two points at the same position make a jump: the division gives infinity, which min
			// turns into 1.
			const float w = std::min( ( f - a ) / ( b - a ), 1.f );
			const float fDiff = Val( i + 1 ) - Val( i );
			if( !bEased )
				fResult = Val( i ) + fDiff * w;
			else
			{
				const float w2 = 2 * w;
				// Cubic ease in and out: w = 0.25 covers 0.0625 of the difference, w = 0.75 covers
				// 0.9375.
				fResult = w2 < 1 ? Val( i ) + fDiff * 0.5f * w2 * w2 * w2
					: Val( i ) + fDiff * 0.5f * ( ( w2 - 2 ) * ( w2 - 2 ) * ( w2 - 2 ) + 2 );
			}
			if( f < b )
				break;
		}
		return fResult;
	}

	// Catmull-Rom: the last segment holding f wins.
	int s = 0;
	for( int i = 1; i < N - 1; ++i )
	{
		const float a = 64 * p[i], b = 64 * p[i + 1];
		// The second test catches an f beyond the last used point, where the next position falls
		// back.
		if( ( a <= f && f <= b ) || ( i > 1 && f >= a && a >= b ) )
			s = i;
		if( p[i] > p[i + 1] || ( p[i] == 0 && p[i + 1] == 0 && v[i] == 0 && v[i + 1] == 0 ) )
			break;
	}
	// Stays 1 for a segment without length. The polynomial below is then exactly P2, which is set
	// to P1 when the positions fall, so the last value holds.
	float t = 1;
	if( p[s + 1] > p[s] )
		t = clamp( ( f - 64 * p[s] ) / ( 64 * p[s + 1] - 64 * p[s] ), 0.f, 1.f );
	// A neighbour outside the curve is replaced by the nearest end point, so the curve needs no
	// extra points at its ends.
	const float P0 = s == 0 ? Val( 0 ) : Val( s - 1 );
	float P1 = Val( s );
	if( s > 0 && p[s - 1] > p[s] )
		P1 = P0;
	float P2 = Val( s + 1 );
	if( p[s] > p[s + 1] )
		P2 = P1;
	float P3 = P2;
	if( s + 2 < N && !( p[s + 1] > p[s + 2] ) )
		P3 = Val( s + 2 );
	return P1 + t * ( P2 - P0 ) * 0.5f + t * t * ( P0 - 2.5f * P1 + 2 * P2 - 0.5f * P3 ) +
		t * t * t * ( -0.5f * P0 + 1.5f * P1 - 1.5f * P2 + 0.5f * P3 );
}

float NoteScrollOffset( const PlayerState *ps, int c, float fNoteBeat, float &fPeak, bool &bPastPeak, bool bAbsolute )
{
	const PlayerOptions &po = Opts( ps );
	// These values stand on the early return below. Only Boomerang computes a real peak.
	fPeak = FLT_MAX;
	bPastPeak = true;

	const float fVisibleBeat = GAMESTATE ? GAMESTATE->m_fSongBeatVisible : 0;
	float y = 0;
	// ConstantScroll blends two distances: 0 scrolls by beats, 1 by seconds at a fixed tempo. A
	// note 2 beats ahead is 128 pixels away by beats; one second ahead at tempo 120 is also 128 by
	// time.
	if( po.m_fConstantScroll != 1 )
		y = ( fNoteBeat - fVisibleBeat ) * 64 * ( 1 - po.m_fConstantScroll );
	if( po.m_fConstantScroll != 0 )
	{
		const Song *pSong = GAMESTATE ? (const Song *) GAMESTATE->m_pCurSong : nullptr;
		// Without a song, seconds follow the current tempo.
		const float fBPS = GAMESTATE && GAMESTATE->m_fCurBPS != 0 ? GAMESTATE->m_fCurBPS : 1;
		const float fNoteSeconds = pSong ? pSong->GetElapsedTimeFromBeat( fNoteBeat ) : fNoteBeat / fBPS;
		y += ( po.m_fConstantScrollTempo / 60 ) * ( fNoteSeconds - ( GAMESTATE ? GAMESTATE->m_fMusicSecondsVisible : 0 ) ) *
			64 * po.m_fConstantScroll;
	}
	// Notes below this line scroll plainly: no acceleration, boomerang, random speed or expansion
	// applies, and the expand timers do not tick.
	if( y < 64 * Scr( ps, PO::Centered2 ) )
		return y * po.m_fScrollSpeed;

	// Boost, Brake and Wave each read the same y and are summed, so their order does not matter.
	// Boomerang comes later and bends the sum.
	float fAdjust = 0;
	if( Acc( ps, PO::Boost ) != 0 )
	{
		const float h = NoteFieldHeight( ps );
		// With h = 480, y = 240 moves to 270. Far notes are held back instead: y = 960 would lose
		// about 452, which the clamp limits to 400.
		fAdjust += clamp( ( y * 1.5f / ( ( h / 1.2f + y ) / h ) - y ) * Acc( ps, PO::Boost ), -400.f, 400.f );
	}
	if( Acc( ps, PO::Brake ) != 0 )
	{
		const float h = NoteFieldHeight( ps );
		// With h = 480, y = 240 drops to 120 while y = 480 stays put, so notes crowd together as
		// they come near.
		fAdjust += clamp( ( y * ( y / h ) - y ) * Acc( ps, PO::Brake ), -400.f, 400.f );
	}
	if( Acc( ps, PO::Wave ) != 0 )
		fAdjust += Acc( ps, PO::Wave ) * 20 * ClipSin( ps, y / ( Acc( ps, PO::WavePeriod ) * 38 + 38 ) );

	float w = y + fAdjust;
	if( Eff( ps, PO::ParabolaY ) != 0 )
		w += Eff( ps, PO::ParabolaY ) * ( y / 64 ) * ( y / 64 );

	const float fBoomerang = Acc( ps, PO::Boomerang );
	if( fBoomerang != 0 )
	{
		// The parabola w * ( 1.5 * level - w / SH ) has its top here. At a screen height of 480
		// and level 1 that is w = 360, drawn at 270; a note at w = 720 is back at 0. w shrinks as
		// the note approaches, so bPastPeak turns true once it drops below the top.
		const float fPeakAt = SH() * 0.75f * fBoomerang;
		fPeak = -fPeakAt * fPeakAt / SH() + 1.5f * fPeakAt * fBoomerang;
		bPastPeak = fPeakAt > w;
		w = -w * w / SH() + 1.5f * w * fBoomerang;
	}

	float fSpeed = po.m_fScrollSpeed;
	// The seed comes from the note's row, its column and the stage, so a note draws the same speed
	// on each call; a running generator would make it jitter. bAbsolute leaves this out to give
	// the draw-range searches a steady distance.
	if( po.m_fRandomSpeed > 0 && !bAbsolute )
	{
		// Wrapping 32-bit sums: the stage seed spans the whole int range.
		const int iRow = ToInt( std::nearbyint( double( fNoteBeat ) * 48 ) );
		const int iStageSeed = GAMESTATE ? GAMESTATE->m_iStageSeed : 0;
		const uint32_t iSeed = uint32_t( iRow ) * 256u + uint32_t( iStageSeed ) + uint32_t( c ) * 100u;
		RandomGenerator rnd;
		rnd.SeedExact( int( iSeed ) );
		// The first draw is discarded; without this call the notes would get different speeds.
		rnd();
		fSpeed *= 1 + po.m_fRandomSpeed * rnd();
	}
	if( Acc( ps, PO::Expand ) != 0 )
	{
		const float E = g_Expand.Tick( 0 );
		const float m = ClipCos( ps, ( Acc( ps, PO::ExpandPeriod ) + 1 ) * E * 3 );
		// At level 1 a cosine of -1 gives 0.75 times the speed and 1 gives 1.75 times.
		fSpeed *= 1 + Acc( ps, PO::Expand ) * ( ( m + 1 ) * 0.5f + 0.75f - 1 );
	}
	if( Acc( ps, PO::TanExpand ) != 0 )
	{
		const float E = g_Expand.Tick( 1 );
		const float m = Tan( ps, ( Acc( ps, PO::TanExpandPeriod ) + 1 ) * E * 3 );
		fSpeed *= 1 + Acc( ps, PO::TanExpand ) * ( ( m + 1 ) * 0.5f + 0.75f - 1 );
	}
	// The peak gets the same speed factor as the returned offset, so the two can be compared.
	fPeak *= fSpeed;
	return w * fSpeed;
}

float NoteScrollOffset( const PlayerState *ps, int c, float fNoteBeat, bool bAbsolute )
{
	float fPeak;
	bool bPastPeak;
	return NoteScrollOffset( ps, c, fNoteBeat, fPeak, bPastPeak, bAbsolute );
}

// Yields the pair for y * fScale + fShift. With R = 270 and no Mini, a normal column gets -135 and
// 1, a fully reversed one 135 and -1; Centered draws the shift towards 0.5.
void NoteReverseTransform( const PlayerState *ps, int c, float R, float &fShift, float &fScale )
{
	float m = 1 - Eff( ps, PO::Mini ) * 0.5f;
	// Mini 2 would make the divisor 0.
	if( fabsf( m ) < 0.01f )
		m = 0.01f;
	// A column outside the per-column range uses the overall Reverse value.
	const float r = c >= 0 && c < PO::MAX_COLUMNS ? Opts( ps ).GetReversePercentForColumn( c ) : Scr( ps, PO::Reverse );
	const float fShift0 = -R / m * 0.5f + r * ( R / m * 0.5f - ( -R / m * 0.5f ) );
	fShift = fShift0 + Scr( ps, PO::Centered ) * ( 0.5f - fShift0 );
	fScale = 1 - 2 * r;
}

float NotePositionY( const PlayerState *ps, int c, float fYOffset, float R, bool bWithReverse )
{
	const float y = fYOffset + 64 * Scr( ps, PO::Centered2 );
	float f = y;
	if( bWithReverse )
	{
		float fShift, fScale;
		NoteReverseTransform( ps, c, R, fShift, fScale );
		// Only the scroll is flipped. The terms below read the unflipped y and are added
		// afterwards, so they push the same way on a reversed column.
		f = y * fScale + fShift;
	}
	const float T = ModTimerSeconds( ps );
	if( Eff( ps, PO::Tipsy ) != 0 )
		f += ClipCos( ps, TipsyAngle( ps, c, T, PO::Tipsy, 1.8f ) ) * 64 * 0.4f * Eff( ps, PO::Tipsy );
	if( Eff( ps, PO::TanTipsy ) != 0 )
		f += Tan( ps, TipsyAngle( ps, c, T, PO::TanTipsy, 1.8f ) ) * TanFactor( ps, 64 * 0.4f ) * Eff( ps, PO::TanTipsy );
	f += SpiralTerm( ps, y, PO::SpiralY, true );
	f += BumpyFamily( ps, c, y, PO::BumpyY, PO::ColumnBumpyY, PO::TanBumpyY, PO::ColumnTanBumpyY );
	if( Eff( ps, PO::BeatY ) != 0 )
		f += BeatTerm( ps, y, Eff( ps, PO::BeatY ), Eff( ps, PO::BeatYOffset ), Eff( ps, PO::BeatYMult ), Eff( ps, PO::BeatYPeriod ), Eff( ps, PO::BeatCapY ) );
	f += FallTerm( ps, c, y, PO::FallY1, PO::FallY2, PO::FallY3 );
	f += DrunkFamily( ps, c, y, T, PO::DrunkY, PO::TanDrunkY );
	f += Spline( ps, PO::SplineY, PO::SplineTypeY, c, y, 64 );
	f += MoveTerm( ps, PO::MoveY, c );
	return f;
}

// Undoes the steps of NotePositionY in reverse order: terms first, then shift and scale, then
// Centered2. The terms are evaluated at the drawn position, since the offset is not known yet, so
// wherever they vary with y the result is an estimate. fYPos is overwritten with the result, so a
// caller that still needs the position must keep a copy.
float NoteScrollOffsetFromPositionY( const PlayerState *ps, int c, float &fYPos, float R )
{
	const float p = fYPos;
	float v = p;
	const float T = ModTimerSeconds( ps );
	if( Eff( ps, PO::Tipsy ) != 0 )
		v -= ClipCos( ps, TipsyAngle( ps, c, T, PO::Tipsy, 2 ) ) * 64 * 0.4f * Eff( ps, PO::Tipsy );
	if( Eff( ps, PO::TanTipsy ) != 0 )
		v -= Tan( ps, TipsyAngle( ps, c, T, PO::TanTipsy, 2 ) ) * TanFactor( ps, 64 * 0.4f ) * Eff( ps, PO::TanTipsy );
	if( Eff( ps, PO::SpiralY ) != 0 && p > 0 )
		v -= Eff( ps, PO::SpiralY ) * p * ClipSin( ps, ( Eff( ps, PO::SpiralYPeriod ) + 1 + Eff( ps, PO::SpiralYOffset ) ) * p );
	v -= PowerTerm( ps, p, PO::ParabolaY, 2 );
	v -= PowerTerm( ps, p, PO::CubicY, 3 );
	if( Eff( ps, PO::BeatY ) != 0 )
		v -= BeatTerm( ps, p, Eff( ps, PO::BeatY ), Eff( ps, PO::BeatYOffset ), Eff( ps, PO::BeatYMult ), Eff( ps, PO::BeatYPeriod ), Eff( ps, PO::BeatCapY ) );
	v -= BumpyFamily( ps, c, p, PO::BumpyY, PO::ColumnBumpyY, PO::TanBumpyY, PO::ColumnTanBumpyY );
	v -= DrunkFamily( ps, c, p, T, PO::DrunkY, PO::TanDrunkY );
	v -= Spline( ps, PO::SplineY, PO::SplineTypeY, c, p, 64 );
	v -= MoveTerm( ps, PO::MoveY, c );

	float fShift, fScale;
	NoteReverseTransform( ps, c, R, fShift, fScale );
	v -= fShift;
	// At half reverse the scale is 0 and all offsets land on one y, so there is nothing to divide
	// by.
	if( fScale != 0 )
		v /= fScale;
	fYPos = v - 64 * Scr( ps, PO::Centered2 );
	return fYPos;
}

// Returns a displacement from the column's own x, not a position on the field.
float NotePositionX( const PlayerState *ps, int c, float fYOffset )
{
	const float y = fYOffset + 64 * Scr( ps, PO::Centered2 );
	const float T = ModTimerSeconds( ps );
	const int iCols = NumCols();
	float x = 0;
	// With 4 columns or fewer, 3 to either side reaches the whole field from any column.
	const int w = iCols < 5 ? 3 : 2;
	if( Eff( ps, PO::Tornado ) != 0 )
		x += TornadoTerm( ps, c, y, w, Eff( ps, PO::Tornado ), Eff( ps, PO::TornadoPeriod ), Eff( ps, PO::TornadoOffset ), false );
	x += FallTerm( ps, c, y, PO::FallX1, PO::FallX2, PO::FallX3 );
	if( Eff( ps, PO::TanTornado ) != 0 )
		x += TornadoTerm( ps, c, y, w, Eff( ps, PO::TanTornado ), Eff( ps, PO::TanTornadoPeriod ), Eff( ps, PO::TanTornadoOffset ), true );
	x += BumpyFamily( ps, c, y, PO::BumpyX, PO::ColumnBumpyX, PO::TanBumpyX, PO::ColumnTanBumpyX );
	x += DrunkFamily( ps, c, y, T, PO::Drunk, PO::TanDrunk );
	// Level 1 swaps a column with its mirror image (0 and 3 of 4); levels between slide it part of
	// the way.
	if( Eff( ps, PO::Flip ) != 0 )
		x += Eff( ps, PO::Flip ) * ( ColX( ps, iCols - 1 - c ) - ColX( ps, c ) );
	if( Eff( ps, PO::Invert ) != 0 )
	{
		const Style *pStyle = CurStyle();
		// When one player uses both sides, each side is inverted on its own. The minimum of 1
		// keeps the division below valid.
		const int iPer = std::max( pStyle && pStyle->m_StyleType == STYLE_TYPE_ONE_PLAYER_TWO_SIDES ? iCols / 2 : iCols, 1 );
		const int iSide = c / iPer, f = c % iPer;
		const int iLowHalf = ( iPer - 1 ) / 2, iHighStart = ( iPer + 1 ) / 2;
		// Mirrors each half within itself: columns 0 1 2 3 go to 1 0 3 2. With 8 columns on two
		// sides, column 4 is the first of side 1 and goes to 5.
		const int iTarget = ( f <= iLowHalf ? iLowHalf - f : ( iPer - 1 ) - ( f - iHighStart ) ) + iSide * iPer;
		x += Eff( ps, PO::Invert ) * ( ColX( ps, iTarget ) - ColX( ps, c ) );
	}
	if( Eff( ps, PO::Beat ) != 0 )
		x += BeatTerm( ps, y, Eff( ps, PO::Beat ), Eff( ps, PO::BeatOffset ), Eff( ps, PO::BeatMult ), Eff( ps, PO::BeatPeriod ), Eff( ps, PO::BeatCap ) );
	x += ZigzagTerm( ps, y, PO::Zigzag );
	x += SawtoothTerm( ps, y, PO::Sawtooth );
	x += PowerTerm( ps, y, PO::ParabolaX, 2 );
	x += PowerTerm( ps, y, PO::CubicX, 3 );
	if( Eff( ps, PO::Asymptote ) != 0 )
	{
		const float fW = y + 64 * Eff( ps, PO::AsymptoteOffset );
		const float fBase = ColX( ps, c ) / 64 * Eff( ps, PO::Asymptote );
		// The displacement grows as fW nears 0, where a fixed large factor stands in for the
		// division.
		x += fW == 0 ? fBase * 32768 : fBase * 64 / ( fW * ( 1 + Eff( ps, PO::AsymptoteScale ) ) );
	}
	x += SpiralTerm( ps, y, PO::SpiralX, false );
	x += DigitalTerm( ps, y, PO::Digital, false, 60 );
	x += DigitalTerm( ps, y, PO::TanDigital, true, 60 );
	x += SquareTerm( ps, y, PO::Square, 60, false );
	x += SquareTerm( ps, y, PO::Bounce, 60, true );
	x += Spline( ps, PO::SplineX, PO::SplineTypeX, c, y, 64 );
	x += MoveTerm( ps, PO::MoveX, c );
	// Must stay last, as it scales with the x summed so far.
	x += AttenuateTerm( ps, c, y, x, PO::Attenuate );
	return x;
}

float NotePositionZ( const PlayerState *ps, int c, float fYOffset )
{
	const float y = fYOffset + 64 * Scr( ps, PO::Centered2 );
	const float T = ModTimerSeconds( ps );
	float z = 0;
	// The window is 3 columns either way here, whatever the column count.
	if( Eff( ps, PO::TornadoZ ) != 0 )
		z += TornadoTerm( ps, c, y, 3, Eff( ps, PO::TornadoZ ), Eff( ps, PO::TornadoZPeriod ), Eff( ps, PO::TornadoZOffset ), false );
	if( Eff( ps, PO::TanTornadoZ ) != 0 )
		z += TornadoTerm( ps, c, y, 3, Eff( ps, PO::TanTornadoZ ), Eff( ps, PO::TanTornadoZPeriod ), Eff( ps, PO::TanTornadoZOffset ), true );
	z += BumpyFamily( ps, c, y, PO::Bumpy, PO::ColumnBumpy, PO::TanBumpy, PO::ColumnTanBumpy );
	z += ZigzagTerm( ps, y, PO::ZigzagZ );
	z += SawtoothTerm( ps, y, PO::SawtoothZ );
	z += PowerTerm( ps, y, PO::ParabolaZ, 2 );
	z += PowerTerm( ps, y, PO::CubicZ, 3 );
	z += DrunkFamily( ps, c, y, T, PO::DrunkZ, PO::TanDrunkZ );
	z += SpiralTerm( ps, y, PO::SpiralZ, false );
	if( Eff( ps, PO::BeatZ ) != 0 )
		z += BeatTerm( ps, y, Eff( ps, PO::BeatZ ), Eff( ps, PO::BeatZOffset ), Eff( ps, PO::BeatZMult ), Eff( ps, PO::BeatZPeriod ), Eff( ps, PO::BeatCapZ ) );
	z += DigitalTerm( ps, y, PO::DigitalZ, false, 64 );
	z += DigitalTerm( ps, y, PO::TanDigitalZ, true, 64 );
	z += SquareTerm( ps, y, PO::SquareZ, 64, false );
	z += SquareTerm( ps, y, PO::BounceZ, 64, true );
	z += FallTerm( ps, c, y, PO::FallZ1, PO::FallZ2, PO::FallZ3 );
	z += Spline( ps, PO::SplineZ, PO::SplineTypeZ, c, y, 64 );
	z += MoveTerm( ps, PO::MoveZ, c );
	// Last for the same reason as on the X axis; the column's x still counts in it, so outer
	// columns move further.
	z += AttenuateTerm( ps, c, y, z, PO::AttenuateZ );
	return z;
}

// Walks forward from 4 beats back in steps of 0.1 until the distance reaches fFirstPixel, never
// starting a step at or past the current beat. Column 0 stands for all of them.
float NoteFieldFirstBeatToDraw( const PlayerState *ps, float fFirstPixel )
{
	const float fSongBeat = GAMESTATE ? GAMESTATE->m_fSongBeat : 0;
	float fBeat = fSongBeat - 4;
	// At most 40 steps: past that a huge beat no longer moves by 0.1.
	for( int i = 0; i < 40 && fBeat < fSongBeat && NoteScrollOffset( ps, 0, fBeat, true ) < fFirstPixel; ++i )
		fBeat += 0.1f;
	// One step earlier, so a note right at the edge is still included.
	return fBeat - 0.1f;
}

// Bisects with steps of 10, 5, 2.5 and so on, so the result stays within 30 beats ahead of the
// song. It relies on the distance growing with the beat.
float NoteFieldLastBeatToDraw( const PlayerState *ps, float fLastPixel )
{
	float fBeat = ( GAMESTATE ? GAMESTATE->m_fSongBeat : 0 ) + 10, fStep = 10;
	for( int i = 0; i < 20; ++i )
	{
		if( NoteScrollOffset( ps, 0, fBeat, true ) > fLastPixel )
			fBeat -= fStep;
		else
			fBeat += fStep;
		fStep /= 2;
	}
	return fBeat;
}

// The Lua "GAMESTATE:GetX/GetY/GetZ": a reverse offset of 270 pixels, the
// distance between a normal and a reversed field's receptors at 480 lines.
static float LuaNotePosition( int iAxis, const PlayerState *ps, int iCol, float fYOffset )
{
	switch( iAxis )
	{
	case 0: return NotePositionX( ps, iCol, fYOffset );
	case 1: return NotePositionY( ps, iCol, fYOffset, 270, true );
	default: return NotePositionZ( ps, iCol, fYOffset );
	}
}
// The comma expression exists for its side effect: the function is registered during static
// initialisation, before main runs.
static const bool g_bLuaNotePosition = ( GameState::SetNotePositionFn( &LuaNotePosition ), true );

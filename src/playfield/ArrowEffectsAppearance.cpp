/*
 * Works out how a note looks at its place in the field: rotation, zoom, skew, visibility, glow and
 * gradient colour. Nothing is kept between calls; results come from the player state's options
 * and, for timed effects, the song beat or the modifier clock. Visibility goes in stages: a fade
 * position is picked, the losses of hidden, sudden, stealth and the like are summed, and the
 * percentage becomes an on/off alpha plus a glow. The axis and colour channel variants share one
 * helper each and differ only in the option indices they pass.
 */
#include "core/global.h"
#include "playfield/ArrowEffects.h"
#include "playfield/ArrowEffectsTerms.h"

using namespace ArrowTerms;

namespace
{
const float TWO_PI = 6.2831854820251465f;
const float RAD_TO_DEG = 57.295776f;

// Sums degrees: the column's and the player's fixed offsets, converted from radians, and a spin
// that follows the song beat. At level 1 and beat 2 the spin is 2 radians, so -114.6 degrees. It
// is wrapped at a full turn before the conversion, which keeps the angle small late in a song.
float Confusion( const PlayerState *ps, int c, int iColumnOffset, int iOffset, int iLevel )
{
	float a = Col( ps, iColumnOffset, c ) * 180 / 3.1415927410125732f;
	if( Eff( ps, iOffset ) != 0 )
		a += Eff( ps, iOffset ) * 180 / 3.1415927410125732f;
	if( Eff( ps, iLevel ) != 0 )
		a += fmodf( ( GAMESTATE ? GAMESTATE->m_fSongBeat : 0 ) * Eff( ps, iLevel ), TWO_PI ) * -RAD_TO_DEG;
	return a;
}

// The order of the steps matters, since the linear shrink adds to the zoom while the tiny factors
// scale whatever has built up. ShrinkMult 1 at y 100 gives 1 / (0.01 x 100 + 1) = 0.5, and a Tiny
// of 1 then halves that to 0.25.
float AxisZoom( const PlayerState *ps, float fYOffset, int c, int iShrinkMult, int iShrinkLinear, int iTiny, int iColumnTiny )
{
	const float y = fYOffset + 64 * Scr( ps, PO::Centered2 );
	float z = 1;
	// Both shrinks skip notes with a negative y. For a positive amount the divisor here would
	// otherwise reach zero at y = -100 / amount.
	if( Eff( ps, iShrinkMult ) != 0 && y >= 0 )
		z = 1 / ( Eff( ps, iShrinkMult ) / 100 * y + 1 );
	if( Eff( ps, iShrinkLinear ) != 0 && y >= 0 )
		z += Eff( ps, iShrinkLinear ) * 0.5f * y / 64;
	if( Eff( ps, iTiny ) != 0 )
		z *= 1 - Eff( ps, iTiny ) * 0.5f;
	if( Col( ps, iColumnTiny, c ) != 0 )
		z *= 1 - Col( ps, iColumnTiny, c ) * 0.5f;
	return z;
}

// The four fade lines of one hidden/sudden pair.
struct FadeLines
{
	float fHiddenEnd, fHiddenStart, fSuddenEnd, fSuddenStart;
	FadeLines( const PlayerState *ps, int iHidden, int iHiddenOffset, int iSudden, int iSuddenOffset )
	{
		const float CL = 160 / ( 1 - Eff( ps, PO::Mini ) * 0.5f );
		// Hidden and Sudden together push their lines apart. Without Mini and offsets, Hidden
		// alone fades between 160 and 120 and Sudden alone between 160 and 200. With both at 1 the
		// product is 1, the lines move 10 pixels each to 150 and 110, and 170 and 210, and a band
		// of 20 pixels stays fully visible.
		const float HS = App( ps, iHidden ) * App( ps, iSudden );
		const float fH = App( ps, iHiddenOffset ) * CL, fS = App( ps, iSuddenOffset ) * CL;
		fHiddenEnd = ( -1 - HS * 0.25f ) * 40 + CL + fH;
		fHiddenStart = ( 0 - HS * 0.25f ) * 40 + CL + fH;
		fSuddenEnd = ( HS * 0.25f ) * 40 + CL + fS;
		fSuddenStart = ( HS * 0.25f + 1 ) * 40 + CL + fS;
	}
	// Both fades return a loss from 0 (untouched) to -1 (gone), which the caller scales by the
	// option's amount. With Hidden alone, position 140 lies midway between 160 and 120 and gives
	// -0.5.
	float Hidden( float p ) const { return clamp( -( p - fHiddenStart ) / ( fHiddenEnd - fHiddenStart ), -1.f, 0.f ); }
	float Sudden( float p ) const { return clamp( ( p - fSuddenStart ) / ( fSuddenEnd - fSuddenStart ) - 1, -1.f, 0.f ); }
};

// Cuts the sine to multiples of 0.3333 before lowering it by 1, so blinking jumps between levels
// and does not fade smoothly. The callers add the term unscaled: a nonzero Blink switches it on,
// and its size makes no difference.
float BlinkTerm( const PlayerState *ps )
{
	const float b = ClipSin( ps, ModTimerSeconds( ps ) * 10 );
	return float( ToInt( ( b + 0.16665f ) / 0.3333f ) ) * 0.3333f - 1;
}

// The position the fades read: on screen without reverse, or the offset.
float FadePosition( const PlayerState *ps, int c, float y, float R )
{
	return App( ps, PO::StealthType ) == 0 ? NotePositionY( ps, c, y, R, false ) : y;
}

float SimplePercentVisible( const PlayerState *ps, int c, float fYOffset, float R, int iStealth, int iColumnStealth )
{
	const float y = fYOffset + 64 * Scr( ps, PO::Centered2 );
	if( FadePosition( ps, c, y, R ) < 0 && App( ps, PO::StealthPastReceptors ) == 0 )
		return 1;
	float v = 1;
	if( App( ps, iStealth ) != 0 )
		v -= App( ps, iStealth );
	if( Col( ps, iColumnStealth, c ) != 0 )
		v -= Col( ps, iColumnStealth, c );
	return clamp( v, 0.f, 1.f );
}

float ColorChannel( const PlayerState *ps, int c, float y, float R, int iHidden )
{
	// Per channel: Hidden, HiddenOffset, Sudden, SuddenOffset, Stealth, Blink.
	const float p = FadePosition( ps, c, y, R );
	if( p < 0 )
		return 1;
	const FadeLines lines( ps, iHidden, iHidden + 1, iHidden + 2, iHidden + 3 );
	float v = 0;
	if( App( ps, iHidden ) != 0 )
		v += App( ps, iHidden ) * lines.Hidden( p );
	if( App( ps, iHidden + 2 ) != 0 )
		v += App( ps, iHidden + 2 ) * lines.Sudden( p );
	if( App( ps, iHidden + 4 ) != 0 )
		v -= App( ps, iHidden + 4 );
	if( App( ps, iHidden + 5 ) != 0 )
		v += BlinkTerm( ps );
	return clamp( v + 1, -1.f, 1.f );
}

// The comparison is exact, so -1 itself is the only value that means no override.
float VisibleOrOverride( float fVisible, float fOverride ) { return fOverride == -1 ? fVisible : 1 - fOverride; }
// Alpha switches at one half, just where the glow peaks at 1.3, so a fading note turns into pure
// glow and then dims. At 0.75 visible the alpha is 1 and the glow 0.65; at 0 and at 1 the glow is
// 0.
float AlphaOf( float pv ) { return pv > 0.5f ? 1.f : 0.f; }
float GlowOf( float pv ) { return 1.3f - fabsf( pv - 0.5f ) * 1.3f * 2; }

RageColor Gradient( const PlayerState *ps, const std::vector<PlayerOptions::Gradient> &v, int c, float fYOffset )
{
	if( c < 0 || c >= (int) v.size() || v[c].vColors.empty() )
		return RageColor( 1, 1, 1, 1 );
	const std::vector<RageColor> &K = v[c].vColors;
	const std::vector<float> &P = v[c].vPositions;
	const int n = (int) K.size();
	if( n == 1 )
		return K[0];
	// Positions are in note heights, and a colour without one reads as 0.
	auto Pos = [&]( int i ) { return i < (int) P.size() ? 64 * P[i] : 0.f; };
	const float e = fYOffset + 64 * Scr( ps, PO::Centered2 );
	RageColor result = K[0];
	for( int i = 0;; ++i )
	{
		const float a = Pos( i );
		float b = i + 1 < n ? Pos( i + 1 ) : a;
		RageColor K1 = i + 1 < n ? K[i + 1] : K[i];
		// A position that runs backwards, or two zeros in a row, ends the gradient. The last
		// segment then keeps K[i] throughout, and its length of 64 keeps the division below off
		// zero.
		const bool bEnd = i + 1 >= n || b < a || ( a == 0 && b == 0 );
		if( bEnd )
		{
			K1 = K[i];
			b = a + 64;
		}
		// Each pass overwrites the one before, so the last segment reached decides. With colours
		// at 0, 1 and 2 and e = 96, the second pass runs from 64 to 128 and gives the midpoint of
		// K[1] and K[2].
		if( a < e )
			result = K[i] + ( K1 - K[i] ) * ( ( e - a ) / ( b - a ) );
		else if( i == 0 )
			result = K[0];
		if( bEnd || e < a || e < b || i + 1 >= n - 1 )
			break;
	}
	return result;
}
}

float NoteConfusionRotationX( const PlayerState *ps, int c ) { return Confusion( ps, c, PO::ColumnConfusionOffsetX, PO::ConfusionOffsetX, PO::ConfusionX ); }
float NoteConfusionRotationY( const PlayerState *ps, int c ) { return Confusion( ps, c, PO::ColumnConfusionOffsetY, PO::ConfusionOffsetY, PO::ConfusionY ); }
float NoteConfusionRotationZ( const PlayerState *ps, int c ) { return Confusion( ps, c, PO::ColumnConfusionOffset, PO::ConfusionOffset, PO::Confusion ); }

float NoteRotationX( const PlayerState *ps, int c, float fYOffset )
{
	const float y = fYOffset + 64 * Scr( ps, PO::Centered2 );
	// The spline's values are radians, so the conversion factor goes in as its scale.
	float r = NoteConfusionRotationX( ps, c ) + Spline( ps, PO::SplineRotX, PO::SplineTypeRotX, c, y, RAD_TO_DEG );
	// Half a degree per pixel at Roll 1: 32 degrees one note height out, and none at y 0.
	if( Eff( ps, PO::Roll ) != 0 )
		r += Eff( ps, PO::Roll ) * y * 0.5f;
	return r;
}

float NoteRotationY( const PlayerState *ps, int c, float fYOffset )
{
	const float y = fYOffset + 64 * Scr( ps, PO::Centered2 );
	float r = NoteConfusionRotationY( ps, c ) + Spline( ps, PO::SplineRotY, PO::SplineTypeRotY, c, y, RAD_TO_DEG );
	if( Eff( ps, PO::Twirl ) != 0 )
		r += Eff( ps, PO::Twirl ) * y * 0.5f;
	return r;
}

// Takes the beat where the X and Y rotations take an offset. The spline's offset is rebuilt from
// the beat distance and scroll speed alone, without boost, wave or the other scroll modifiers.
// Dizzy works on beats directly: at 1, a note one beat away is turned by 57.3 degrees and one on
// the beat not at all.
float NoteRotationZ( const PlayerState *ps, int c, float fNoteBeat )
{
	const float d = fNoteBeat - ( GAMESTATE ? GAMESTATE->m_fSongBeatVisible : 0 );
	const float f = d * 64 * Opts( ps ).m_fScrollSpeed + 64 * Scr( ps, PO::Centered2 );
	float r = NoteConfusionRotationZ( ps, c ) + Spline( ps, PO::SplineRotZ, PO::SplineTypeRotZ, c, f, RAD_TO_DEG );
	if( Eff( ps, PO::Dizzy ) != 0 )
		r += fmodf( Eff( ps, PO::Dizzy ) * d, TWO_PI ) * RAD_TO_DEG;
	return r;
}

float NoteZoom( const PlayerState *ps, float fYOffset, int c )
{
	const float y = fYOffset + 64 * Scr( ps, PO::Centered2 );
	float z = 1;
	if( Eff( ps, PO::PulseInner ) != 0 || Eff( ps, PO::PulseOuter ) != 0 )
	{
		// With the period option at 0 the divisor is 25.6, so one full wave spans about 161
		// pixels. An outer pulse of 1 then swings the zoom between 0.5 and 1.5, and the inner
		// pulse shifts the centre of that swing.
		const float s = ClipSin( ps, ( Eff( ps, PO::PulseOffset ) * 100 + y ) / ( ( Eff( ps, PO::PulsePeriod ) * 64 + 64 ) * 0.4f ) );
		z = Eff( ps, PO::PulseInner ) * 0.5f + 1 + Eff( ps, PO::PulseOuter ) * 0.5f * s;
	}
	if( Eff( ps, PO::TanPulseInner ) != 0 || Eff( ps, PO::TanPulseOuter ) != 0 )
	{
		const float t = Tan( ps, ( Eff( ps, PO::TanPulseOffset ) * 100 + y ) / ( ( Eff( ps, PO::TanPulsePeriod ) * 64 + 64 ) * 0.4f ) );
		z = ( Eff( ps, PO::TanPulseOuter ) * 0.5f * t + Eff( ps, PO::TanPulseInner ) * 0.5f + 1 ) * z;
	}
	if( Eff( ps, PO::ShrinkMult ) != 0 && y >= 0 )
		z /= Eff( ps, PO::ShrinkMult ) / 100 * y + 1;
	if( Eff( ps, PO::ShrinkLinear ) != 0 && y >= 0 )
		z += Eff( ps, PO::ShrinkLinear ) * 0.5f * y / 64;
	if( Eff( ps, PO::Tiny ) != 0 )
		z *= 1 - Eff( ps, PO::Tiny ) * 0.5f;
	if( Col( ps, PO::ColumnTiny, c ) != 0 )
		z *= 1 - Col( ps, PO::ColumnTiny, c ) * 0.5f;
	const Style *pStyle = CurStyle();
	if( pStyle && pStyle->m_bNeedsZoomOutWith2Players && GAMESTATE &&
		( GAMESTATE->GetNumSidesJoined() == 2 || GAMESTATE->AnyPlayersAreCpu() ) )
		z *= 0.6f;
	// A size spline value of 1 halves the note and 2 brings it to nothing.
	return ( 1 - 0.5f * Spline( ps, PO::SplineSize, PO::SplineTypeSize, c, y, 1 ) ) * z;
}

float NoteZoomX( const PlayerState *ps, float y, int c ) { return AxisZoom( ps, y, c, PO::ShrinkMultX, PO::ShrinkLinearX, PO::TinyX, PO::ColumnTinyX ); }
float NoteZoomY( const PlayerState *ps, float y, int c ) { return AxisZoom( ps, y, c, PO::ShrinkMultY, PO::ShrinkLinearY, PO::TinyY, PO::ColumnTinyY ); }
float NoteZoomZ( const PlayerState *ps, float y, int c ) { return AxisZoom( ps, y, c, PO::ShrinkMultZ, PO::ShrinkLinearZ, PO::TinyZ, PO::ColumnTinyZ ); }

float NoteSkew( const PlayerState *ps, float fYOffset, int c )
{
	const float y = fYOffset + 64 * Scr( ps, PO::Centered2 );
	return Spline( ps, PO::SplineSkew, PO::SplineTypeSkew, c, y, 1 ) + Eff( ps, PO::NoteSkew ) + Col( ps, PO::ColumnNoteSkew, c );
}

float NotePercentVisible( const PlayerState *ps, int c, float fYOffset, float R )
{
	const float y = fYOffset + 64 * Scr( ps, PO::Centered2 );
	const float p = FadePosition( ps, c, y, R );
	if( p < 0 && App( ps, PO::StealthPastReceptors ) == 0 )
		return 1;
	const float h = p - ( App( ps, PO::VanishOffset ) + 1 ) * 64;
	const FadeLines lines( ps, PO::Hidden, PO::HiddenOffset, PO::Sudden, PO::SuddenOffset );
	// From here v holds only losses; the 1 for full visibility is added in the final clamp.
	// Several partial losses therefore add up, and two of 0.5 hide the note.
	float v = 0;
	if( App( ps, PO::Hidden ) != 0 )
		v += App( ps, PO::Hidden ) * lines.Hidden( p );
	if( App( ps, PO::Sudden ) != 0 )
		v += App( ps, PO::Sudden ) * lines.Sudden( p );
	if( App( ps, PO::Stealth ) != 0 )
		v -= App( ps, PO::Stealth );
	if( Col( ps, PO::ColumnStealth, c ) != 0 )
		v -= Col( ps, PO::ColumnStealth, c );
	if( App( ps, PO::Blink ) != 0 )
		v += BlinkTerm( ps );
	if( App( ps, PO::Vanish ) != 0 )
	{
		// With offset and size at 0 the centre is 64 pixels out and q is 80. At a Vanish of 1 the
		// note loses 2 at the centre and 1 at 80 pixels from it, so it is gone in between, and
		// loses nothing at 160.
		const float q = ( App( ps, PO::VanishSize ) + 1 ) * 80;
		v += ( ( fabsf( h ) - q ) / ( 2 * q - q ) - 1 ) * App( ps, PO::Vanish );
	}
	return clamp( v - Spline( ps, PO::SplineStealth, PO::SplineTypeStealth, c, y, 1 ) + 1, 0.f, 1.f );
}

float MinePercentVisible( const PlayerState *ps, int c, float y, float R ) { return SimplePercentVisible( ps, c, y, R, PO::MineStealth, PO::ColumnMineStealth ); }
float HoldPercentVisible( const PlayerState *ps, int c, float y, float R ) { return SimplePercentVisible( ps, c, y, R, PO::HoldStealth, PO::ColumnHoldStealth ); }

float NoteAlpha( const PlayerState *ps, int c, float y, float o, float R ) { return AlphaOf( VisibleOrOverride( NotePercentVisible( ps, c, y, R ), o ) ); }
float MineAlpha( const PlayerState *ps, int c, float y, float o, float R ) { return AlphaOf( VisibleOrOverride( MinePercentVisible( ps, c, y, R ), o ) ); }
float HoldAlpha( const PlayerState *ps, int c, float y, float o, float R ) { return AlphaOf( VisibleOrOverride( HoldPercentVisible( ps, c, y, R ), o ) ); }
float NoteGlow( const PlayerState *ps, int c, float y, float o, float R ) { return GlowOf( VisibleOrOverride( NotePercentVisible( ps, c, y, R ), o ) ); }
float MineGlow( const PlayerState *ps, int c, float y, float o, float R ) { return GlowOf( VisibleOrOverride( MinePercentVisible( ps, c, y, R ), o ) ); }
float HoldGlow( const PlayerState *ps, int c, float y, float o, float R ) { return GlowOf( VisibleOrOverride( HoldPercentVisible( ps, c, y, R ), o ) ); }

float NoteColorChannelRed( const PlayerState *ps, int c, float y, float R ) { return ColorChannel( ps, c, y, R, PO::HiddenRed ); }
float NoteColorChannelGreen( const PlayerState *ps, int c, float y, float R ) { return ColorChannel( ps, c, y, R, PO::HiddenGreen ); }
float NoteColorChannelBlue( const PlayerState *ps, int c, float y, float R ) { return ColorChannel( ps, c, y, R, PO::HiddenBlue ); }
float NoteColorRed( const PlayerState *ps, int c, float y, float R ) { return clamp( NoteColorChannelRed( ps, c, y, R ), 0.f, 1.f ); }
float NoteColorGreen( const PlayerState *ps, int c, float y, float R ) { return clamp( NoteColorChannelGreen( ps, c, y, R ), 0.f, 1.f ); }
float NoteColorBlue( const PlayerState *ps, int c, float y, float R ) { return clamp( NoteColorChannelBlue( ps, c, y, R ), 0.f, 1.f ); }

float NoteStealthGlowRed( const PlayerState *ps, int c ) { return Col( ps, PO::ColumnStealthGlowRed, c ) + App( ps, PO::StealthGlowRed ); }
float NoteStealthGlowGreen( const PlayerState *ps, int c ) { return Col( ps, PO::ColumnStealthGlowGreen, c ) + App( ps, PO::StealthGlowGreen ); }
float NoteStealthGlowBlue( const PlayerState *ps, int c ) { return Col( ps, PO::ColumnStealthGlowBlue, c ) + App( ps, PO::StealthGlowBlue ); }

RageColor PathGradientColor( const PlayerState *ps, int c, float y, float ) { return Gradient( ps, Opts( ps ).m_PathGradient, c, y ); }
RageColor ArrowGradientColor( const PlayerState *ps, int c, float y, float ) { return Gradient( ps, Opts( ps ).m_ArrowGradient, c, y ); }
RageColor StealthGradientColor( const PlayerState *ps, int c, float y, float ) { return Gradient( ps, Opts( ps ).m_StealthGradient, c, y ); }

float NotePassedFade( const PlayerState *ps, float fNoteBeat )
{
	if( GAMESTATE && GAMESTATE->m_bEditing )
		return 1;
	// A note still to come gives 1, one half a beat past gives 0.5, and one a full beat past gives
	// 0.
	return clamp( 1 + fNoteBeat - ( GAMESTATE ? GAMESTATE->m_fSongBeatVisible : 0 ), 0.f, 1.f );
}

bool NoteFieldNeedsDepth( const PlayerState *ps )
{
	// A nonzero ZBuffer option overrules the list below: positive forces depth on, negative forces
	// it off.
	const float fZBuffer = Eff( ps, PO::ZBuffer );
	if( fZBuffer != 0 )
		return fZBuffer > 0;
	static const int aMods[] = { PO::BeatZ, PO::TanBumpy, PO::ZigzagZ, PO::SawtoothZ, PO::ParabolaZ, PO::CubicZ,
		PO::DigitalZ, PO::BounceZ, PO::SquareZ, PO::Bumpy, PO::Twirl };
	for( int i: aMods )
		if( Eff( ps, i ) != 0 )
			return true;
	return false;
}

bool HoldsUseDizzy( const PlayerState *ps ) { return Eff( ps, PO::DizzyHolds ) != 0; }
// 1 leaves the hold's bends alone and 0 means straight. The two options add up without a clamp, so
// both at 1 give -1.
float HoldStraightness( const PlayerState *ps, int c ) { return 1 - Eff( ps, PO::StraightHolds ) - Col( ps, PO::ColumnStraightHolds, c ); }

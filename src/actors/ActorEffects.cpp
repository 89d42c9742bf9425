// The effects of Actor: periodic colour, glow, rotation, position and zoom
// changes laid over the drawn state, on the timer, music, beat or lamp
// clocks.
#include "core/global.h"
#include "actors/Actor.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include <cmath>

// Lays one periodic effect at a time over an actor. The setters store the effect in m_Effect along
// with whichever period, magnitudes or colours it uses, UpdateEffectClock advances
// m_fSecsIntoEffect and m_fEffectDelta from the chosen clock, and ApplyEffect turns that time into
// a fraction of a cycle and alters the tween state it is given. Spin differs: it builds up in
// m_current during the clock update. The effects share the magnitude and colour fields, so values
// set for one stay in force for the next.
void Actor::SetEffectLua( const CStdString &sCommand )
{
	m_Effect = effect_lua;
	GetRare().sEffectCommand = sCommand;
}

void Actor::SetEffectColorBlend( ActorEffect e, float fPeriod, const RageColor &c1, const RageColor &c2 )
{
	// A repeated call keeps the running period and clock.
	if( m_Effect != e )
	{
		m_Effect = e;
		m_fEffectPeriod = fPeriod;
		m_fSecsIntoEffect = 0;
	}
	m_effectColor1 = c1;
	m_effectColor2 = c2;
}

void Actor::SetEffectDiffuseBlink( float fPeriod, const RageColor &c1, const RageColor &c2 ) { SetEffectColorBlend( diffuse_blink, fPeriod, c1, c2 ); }
void Actor::SetEffectDiffuseShift( float fPeriod, const RageColor &c1, const RageColor &c2 ) { SetEffectColorBlend( diffuse_shift, fPeriod, c1, c2 ); }
void Actor::SetEffectDiffuseRamp( float fPeriod, const RageColor &c1, const RageColor &c2 ) { SetEffectColorBlend( diffuse_ramp, fPeriod, c1, c2 ); }
void Actor::SetEffectGlowBlink( float fPeriod, const RageColor &c1, const RageColor &c2 ) { SetEffectColorBlend( glow_blink, fPeriod, c1, c2 ); }
void Actor::SetEffectGlowShift( float fPeriod, const RageColor &c1, const RageColor &c2 ) { SetEffectColorBlend( glow_shift, fPeriod, c1, c2 ); }
void Actor::SetEffectGlowRamp( float fPeriod, const RageColor &c1, const RageColor &c2 ) { SetEffectColorBlend( glow_ramp, fPeriod, c1, c2 ); }

// Each call restarts the cycle, even when the rainbow is already running.
void Actor::SetEffectRainbow( float fPeriod )
{
	m_fEffectPeriod = fPeriod;
	m_Effect = rainbow;
	m_fSecsIntoEffect = 0;
}

void Actor::SetEffectWag( float fPeriod, const RageVector3 &vMagnitude )
{
	if( m_Effect != wag )
	{
		m_Effect = wag;
		m_fSecsIntoEffect = 0;
	}
	m_vEffectMagnitude = vMagnitude;
	// Taken even when the wag is already running, so its phase can jump: one second into a period
	// of 2 is halfway, but with a period of 4 it is a quarter.
	m_fEffectPeriod = fPeriod;
}

void Actor::SetEffectFloorWag( float fPeriod, const RageVector3 &vMagnitude )
{
	if( m_Effect != floor_wag )
	{
		m_Effect = floor_wag;
		m_fSecsIntoEffect = 0;
	}
	m_vEffectMagnitude = vMagnitude;
	m_fEffectPeriod = fPeriod;
}

void Actor::SetEffectBounce( float fPeriod, const RageVector3 &vMagnitude )
{
	m_vEffectMagnitude = vMagnitude;
	m_fEffectPeriod = fPeriod;
	m_Effect = bounce;
	m_fSecsIntoEffect = 0;
}

void Actor::SetEffectBob( float fPeriod, const RageVector3 &vMagnitude )
{
	// A new period restarts the bob, while a new magnitude alone leaves its phase untouched.
	if( m_Effect != bob || m_fEffectPeriod != fPeriod )
	{
		m_fEffectPeriod = fPeriod;
		m_Effect = bob;
		m_fSecsIntoEffect = 0;
	}
	m_vEffectMagnitude = vMagnitude;
}

void Actor::SetEffectPulse( float fPeriod, float fMinZoom, float fMaxZoom )
{
	m_fEffectPeriod = fPeriod;
	// The zoom limits travel in x and y of the magnitude. The clock is not reset, so the pulse
	// picks up at whatever time had already been reached.
	m_vEffectMagnitude.x = fMinZoom;
	m_vEffectMagnitude.y = fMaxZoom;
	m_Effect = pulse;
}

void Actor::SetEffectPulseRamp( float fPeriod, float fMinZoom, float fMaxZoom )
{
	m_fEffectPeriod = fPeriod;
	m_vEffectMagnitude.x = fMinZoom;
	m_vEffectMagnitude.y = fMaxZoom;
	m_Effect = pulse_ramp;
}

void Actor::SetEffectSpin( const RageVector3 &vMagnitude )
{
	// Degrees per unit of the effect clock: per second on the timer, per beat on the beat clock.
	m_vEffectMagnitude = vMagnitude;
	m_Effect = spin;
}

void Actor::SetEffectVibrate( const RageVector3 &vMagnitude )
{
	m_vEffectMagnitude = vMagnitude;
	m_Effect = vibrate;
}

void Actor::SetEffectClock( const CStdString &s )
{
	if( CompareNoCaseASCII( s, "timer" ) == 0 )
		m_EffectClock = CLOCK_TIMER;
	else if( CompareNoCaseASCII( s, "beat" ) == 0 || CompareNoCaseASCII( s, "bgm" ) == 0 )
		m_EffectClock = CLOCK_BGM_BEAT;
	else if( CompareNoCaseASCII( s, "music" ) == 0 )
		m_EffectClock = CLOCK_BGM_TIME;
	else
	{
		// Any other name is looked up as a cabinet light; an unknown one leaves the current clock
		// in place.
		const CabinetLight iLight = CabinetLightFromName( s );
		if( iLight != LIGHT_INVALID )
			m_EffectClock = EffectClock( CLOCK_LIGHT_0 + iLight );
		else
			WarnOnce( "Unknown EffectClock mode: '" + s + "'.", "UNKNOWN_EFFECT_CLOCK" );
	}
}

namespace
{
// Brings an angle into [0, 360).
float WrapDegrees( float a )
{
	// Adds enough whole turns to make the angle positive: -750 gains 3 * 360 and becomes 330. An
	// exact -720 becomes 360, which the fmodf below brings to 0.
	if( a < 0 )
		a += (truncf( -a / 360 ) + 1) * 360;
	a = fmodf( a, 360 );
	// Non-finite magnitudes must not leave a NaN behind for ever.
	return std::isfinite( a ) ? a : 0.0f;
}
}

void Actor::UpdateEffectClock( float fDeltaTime )
{
	switch( m_EffectClock )
	{
	case CLOCK_TIMER:
		m_fSecsIntoEffect += fDeltaTime;
		m_fEffectDelta = fDeltaTime;
		// Takes off one cycle at most; ApplyEffect's fmodf copes with any excess after a long
		// frame.
		if( m_fSecsIntoEffect >= m_fEffectPeriod + m_fEffectDelay )
			m_fSecsIntoEffect -= m_fEffectPeriod + m_fEffectDelay;
		break;
	case CLOCK_BGM_TIME:
		// The delta needs the previous reading, so it comes before the overwrite. It is negative
		// when the music position moves back.
		m_fEffectDelta = GetMusicSeconds() - m_fSecsIntoEffect;
		m_fSecsIntoEffect = GetMusicSeconds();
		break;
	case CLOCK_BGM_BEAT:
		m_fEffectDelta = GetMusicBeat() - m_fSecsIntoEffect;
		m_fSecsIntoEffect = GetMusicBeat();
		break;
	default:
	{
		// The lamp's level itself serves as the time, so the effect follows its brightness.
		const float fLevel = GetCabinetLightLevel( m_EffectClock - CLOCK_LIGHT_0 );
		m_fEffectDelta = fLevel - m_fSecsIntoEffect;
		m_fSecsIntoEffect = fLevel;
		break;
	}
	}

	if( m_Effect == spin )
	{
		RageVector3 &r = m_current.rotation;
		r += m_vEffectMagnitude * m_fEffectDelta;
		r.x = WrapDegrees( r.x );
		r.y = WrapDegrees( r.y );
		r.z = WrapDegrees( r.z );
	}
}

void Actor::ApplyEffect( TweenState &ts )
{
	if( m_Effect == effect_lua )
	{
		// m_pTempState points at ts, so the command's setters change only
		// what is drawn this frame.
		PlayCommand( m_pRare ? m_pRare->sEffectCommand : CStdString(), nullptr );
		return;
	}

	const float fCycle = m_fEffectPeriod + m_fEffectDelay;
	float fPercent = 1;
	// A cycle of no length (or not finite) holds the end value rather than
	// dividing by zero.
	if( fCycle > 0 && std::isfinite( fCycle ) )
	{
		const float v = m_fSecsIntoEffect + m_fEffectOffset;
		// The inner fmodf keeps the sign of v, so a cycle is added to bring negative times into
		// range. With period 2 and delay 1, v = -0.5 gives x = 2.5; the fraction 1.25 is then
		// clamped to 1, which is how the delay holds the end value.
		const float x = fmodf( fCycle + fmodf( v, fCycle ), fCycle );
		fPercent = m_fEffectPeriod > 0 ? x / m_fEffectPeriod : 1;
		if( !std::isfinite( fPercent ) )
			fPercent = 1;
		CLAMP( fPercent, 0.0f, 1.0f );
	}
	const bool bBlink = fPercent > 0.5f;
	// The quarter-turn shift makes this 1 at the start, 0 halfway and 1 again at the end, so
	// shifts begin and end on the first colour.
	float fBetween = RageFastSin( (fPercent + 0.25f) * 2 * PI ) * 0.5f + 0.5f;
	// Clamped, not asserted: pct is already held in [0, 1], so only rounding
	// of the sine table can stray outside, and the theme's effect values
	// must not end the game over it.
	CLAMP( fBetween, 0.0f, 1.0f );
	// Read before the diffuse colours are overwritten; effect colours are multiplied by it, so a
	// faded actor stays faded.
	const float fOriginalAlpha = ts.diffuse[0].a;

	// f is the weight of a, so the ramps run from the second colour to the first.
	auto Blend = []( const RageColor &a, const RageColor &b, float f ) { return a * f + b * (1 - f); };
	auto SetAllDiffuse = [&]( const RageColor &c ) {
		for( RageColor &d: ts.diffuse )
		{
			d = c;
			d.a *= fOriginalAlpha;
		}
	};

	switch( m_Effect )
	{
	case diffuse_blink: SetAllDiffuse( bBlink ? m_effectColor1 : m_effectColor2 ); break;
	case diffuse_shift: SetAllDiffuse( Blend( m_effectColor1, m_effectColor2, fBetween ) ); break;
	case diffuse_ramp: SetAllDiffuse( Blend( m_effectColor1, m_effectColor2, fPercent ) ); break;
	case glow_blink: ts.glow = bBlink ? m_effectColor1 : m_effectColor2; ts.glow.a *= fOriginalAlpha; break;
	case glow_shift: ts.glow = Blend( m_effectColor1, m_effectColor2, fBetween ); ts.glow.a *= fOriginalAlpha; break;
	case glow_ramp: ts.glow = Blend( m_effectColor1, m_effectColor2, fPercent ); ts.glow.a *= fOriginalAlpha; break;
	case rainbow:
	{
		// fBetween falls and rises again, so the hues run round once and then back within a cycle.
		const float h = fBetween * 2 * PI;
		const RageColor c( RageFastCos( h ) * 0.5f + 0.5f,
			RageFastCos( h + 2.0943952f ) * 0.5f + 0.5f,
			RageFastCos( h + 4.1887903f ) * 0.5f + 0.5f, fOriginalAlpha );
		for( RageColor &d: ts.diffuse )
			d = c;
		break;
	}
	case wag: ts.rotation += m_vEffectMagnitude * RageFastSin( fPercent * 2 * PI ); break;
	case floor_wag:
		if( fPercent < 0.5f )
			ts.rotation += m_vEffectMagnitude;
		else
			ts.rotation -= m_vEffectMagnitude;
		break;
	case bounce:
	case bob:
	{
		// Bounce uses half a sine wave and stays on one side; bob uses a full one and swings both
		// ways. With y = -20, bounce peaks at -20 halfway, while bob reaches -20 at a quarter and
		// +20 at three quarters.
		const float fAngle = m_Effect == bounce ? fPercent * PI : fPercent * 2 * PI;
		ts.pos += m_vEffectMagnitude * RageFastSin( fAngle );
		ts.pos.x = froundf( ts.pos.x );
		ts.pos.y = froundf( ts.pos.y );
		ts.pos.z = froundf( ts.pos.z );
		break;
	}
	case pulse:
	case pulse_ramp:
	{
		// With limits 1 and 1.2, pulse reaches 1.2 halfway and returns to 1, while the ramp climbs
		// to 1.2 and drops back when the next cycle starts.
		const float o = m_Effect == pulse ? RageFastSin( fPercent * PI ) : fPercent;
		const float fZoom = m_vEffectMagnitude.x + (m_vEffectMagnitude.y - m_vEffectMagnitude.x) * o;
		ts.scale *= fZoom;
		// The effect colours act here as further zoom factors, with r, g and b for x, y and z: the
		// first colour applies at o = 0, the second at o = 1.
		ts.scale.x *= m_effectColor1.r + (m_effectColor2.r - m_effectColor1.r) * o;
		ts.scale.y *= m_effectColor1.g + (m_effectColor2.g - m_effectColor1.g) * o;
		ts.scale.z *= m_effectColor1.b + (m_effectColor2.b - m_effectColor1.b) * o;
		break;
	}
	// UpdateEffectClock has already turned the actor; this case keeps spin from reaching the
	// failure below.
	case spin:
		break;
	case vibrate:
		// Each axis draws a fresh random offset on every call, regardless of the clock, and all
		// three are scaled by the destination's x scale.
		for( int i = 0; i < 3; ++i )
			ts.pos[i] += m_vEffectMagnitude[i] * RandomFloat( -1.0f, 1.0f ) * PeekDestTweenState().scale.x;
		break;
	default:
		FAIL_M( "Invalid actor effect!" );
	}
}

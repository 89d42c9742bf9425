/*
 * Keeps the transform, colours and effect of a drawable object and moves them through a queue of
 * timed tweens. Update advances the effect clock, then UpdateTweening blends m_current from the
 * start state towards the front tween's end, playing that tween's command when it starts. Setters
 * such as SetDiffuse write through DestTweenState, so they set the target of the last queued
 * tween, or the current state when none is queued. Draw derives a temporary state from m_current
 * and brackets the drawing with a matrix push and pop. Code that changes a state outside the blend
 * must set m_bTweenGroupsStale, or later updates blend by outdated findings.
 */
#include "core/global.h"
#include "actors/Actor.h"
#include "arch/Dialog/Dialog.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "themes/ThemeManager.h"
#include <lua.hpp>
#include <cmath>
#include <climits>

namespace
{
// One set of values for all actors: the static setters below write them and the static getters
// read them.
float g_fMusicSeconds = 0;
float g_fMusicBeat = 0;
float g_fCabinetLights[NUM_CABINET_LIGHTS] = {};

float DefaultProgramTime() { return RageTimer::GetSecondsSinceStart( false ); }
// Never null: SetProgramTimeFn puts the default back when given null, so GetProgramTime can call
// it unchecked.
Actor::ProgramTimeFn g_pfnProgramTime = &DefaultProgramTime;

// Lets LoadFromNode refuse names a script could not write as a plain variable: "x1" passes, while
// "1x", "a-b" and "end" do not.
bool IsLuaIdentifier( const CStdString &s )
{
	static const char *const szKeywords[] = {
		"and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
		"local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
	};
	// The cast matters for bytes above 127: where char is signed they would be negative, which the
	// ctype functions do not accept.
	if( s.empty() || isdigit( (unsigned char) s[0] ) )
		return false;
	for( char c: s )
		if( !isalnum( (unsigned char) c ) && c != '_' )
			return false;
	for( const char *sz: szKeywords )
		if( s == sz )
			return false;
	return true;
}

// Non-finite times would leave a tween unfinished for ever.
float FiniteOrZero( float f ) { return std::isfinite( f ) ? f : 0.0f; }
}

void Actor::SetMusicTime( float fSeconds, float fBeat )
{
	g_fMusicSeconds = fSeconds;
	g_fMusicBeat = fBeat;
}

void Actor::SetCabinetLightLevel( int iLight, float fLevel )
{
	ASSERT_M( iLight >= 0 && iLight < NUM_CABINET_LIGHTS, "iLightNumber < NUM_CABINET_LIGHTS" );
	g_fCabinetLights[iLight] = fLevel;
}

float Actor::GetMusicSeconds() { return g_fMusicSeconds; }
float Actor::GetMusicBeat() { return g_fMusicBeat; }
float Actor::GetCabinetLightLevel( int iLight )
{
	ASSERT_M( iLight >= 0 && iLight < NUM_CABINET_LIGHTS, "iLightNumber < NUM_CABINET_LIGHTS" );
	return g_fCabinetLights[iLight];
}

void Actor::SetProgramTimeFn( ProgramTimeFn pfn ) { g_pfnProgramTime = pfn ? pfn : &DefaultProgramTime; }
float Actor::GetProgramTime() { return g_pfnProgramTime(); }

// Converting a double outside int's range is undefined in C++, so the ends are clamped first: 1e12
// gives INT_MAX, and 2.9 gives 2. NaN is tested on its own because it would fail both comparisons.
int Actor::LuaNumberToInt( double f )
{
	if( std::isnan( f ) )
		return 0;
	if( f >= double( INT_MAX ) )
		return INT_MAX;
	if( f <= double( INT_MIN ) )
		return INT_MIN;
	return int( f );
}

void Actor::TweenState::MakeWeightedAverage( TweenState &out, const TweenState &a, const TweenState &b, float f )
{
	MakeWeightedAverage( out, a, b, f, ALL_GROUPS );
}

namespace
{
// The one blend of a number: every path that blends must give the same bits.
inline float Mix( float x, float y, float f ) { return x + (y - x) * f; }
}

// Position, rotation, quaternion and scale are blended whatever iGroups says. A group left out is
// not written at all, so out must already hold its right values. The command name is not touched
// either.
void Actor::TweenState::MakeWeightedAverage( TweenState &out, const TweenState &a, const TweenState &b, float f, int iGroups )
{
	// Binds f for the helpers below. Without the "::" the name inside would mean this lambda
	// itself, which is still being declared.
	auto Mix = [f]( float x, float y ) { return ::Mix( x, y, f ); };
	auto MixV3 = [&]( RageVector3 &o, const RageVector3 &x, const RageVector3 &y ) {
		o.x = Mix( x.x, y.x ); o.y = Mix( x.y, y.y ); o.z = Mix( x.z, y.z );
	};
	auto MixC = [&]( RageColor &o, const RageColor &x, const RageColor &y ) {
		o.r = Mix( x.r, y.r ); o.g = Mix( x.g, y.g ); o.b = Mix( x.b, y.b ); o.a = Mix( x.a, y.a );
	};
	MixV3( out.pos, a.pos, b.pos );
	MixV3( out.rotation, a.rotation, b.rotation );
	RageQuaternionSlerp( &out.quat, a.quat, b.quat, f );
	MixV3( out.scale, a.scale, b.scale );
	if( iGroups & GROUP_SKEW )
		out.fSkewX = Mix( a.fSkewX, b.fSkewX );
	for( int i = 0; i < 4; ++i )
	{
		if( iGroups & GROUP_CROP )
			out.crop[i] = Mix( a.crop[i], b.crop[i] );
		if( iGroups & GROUP_FADE )
			out.fade[i] = Mix( a.fade[i], b.fade[i] );
		if( iGroups & GROUP_DIFFUSE )
			MixC( out.diffuse[i], a.diffuse[i], b.diffuse[i] );
	}
	if( iGroups & GROUP_GLOW )
		MixC( out.glow, a.glow, b.glow );
	if( iGroups & GROUP_AUX )
		out.aux = Mix( a.aux, b.aux );
}

namespace
{
// Whether x + (y - x) * f is x, bit for bit, for every finite f: y is x,
// finite, and not -0 (which the sum would make +0).
bool BlendsToItself( const float *x, const float *y, int iCount )
{
	for( int i = 0; i < iCount; ++i )
	{
		// Compared as bits because 0 and -0 are equal as floats, yet must be told apart here.
		uint32_t a, b;
		memcpy( &a, &x[i], sizeof( a ) );
		memcpy( &b, &y[i], sizeof( b ) );
		// An exponent with all bits set is infinity or NaN; infinity fails even against itself,
		// since the difference in the blend would be NaN.
		if( a != b || (a & 0x7f800000u) == 0x7f800000u || a == 0x80000000u )
			return false;
	}
	return true;
}
}

namespace
{
// A state's numbers apart from the quaternion (which blends by slerp), by
// their byte offsets, so a plan can name each by a small index.
struct PlanFloatOffsets
{
	// The constructor fills 39 places: 9 for position, rotation and scale, 1 for skew, 4 each for
	// crop and fade, 16 for diffuse, 4 for glow and 1 for aux. The total must stay within this
	// array, and each index must fit the unsigned char in which BlendPlan stores it.
	unsigned short iOffset[64];
	int iCount = 0;
	PlanFloatOffsets()
	{
		// A throwaway state to measure on: a member's distance from the start of the object is the
		// same in each TweenState.
		Actor::TweenState ts;
		auto Add = [&]( const float *p, int iFloats ) {
			for( int i = 0; i < iFloats; ++i )
				iOffset[iCount++] = (unsigned short) (reinterpret_cast<const char *>( p + i ) - reinterpret_cast<const char *>( &ts ));
		};
		Add( &ts.pos.x, 3 );
		Add( &ts.rotation.x, 3 );
		Add( &ts.scale.x, 3 );
		Add( &ts.fSkewX, 1 );
		Add( ts.crop, 4 );
		Add( ts.fade, 4 );
		for( const RageColor &c: ts.diffuse )
			Add( &c.r, 4 );
		Add( &ts.glow.r, 4 );
		Add( &ts.aux, 1 );
	}
};
// Made on first use: an actor made by another file's static start-up may
// tween before this file's statics are made.
const PlanFloatOffsets &PlanFloats()
{
	static const PlanFloatOffsets s_Offsets;
	return s_Offsets;
}

inline const float &PlanFloat( const Actor::TweenState &ts, const PlanFloatOffsets &offsets, int i )
{
	return *reinterpret_cast<const float *>( reinterpret_cast<const char *>( &ts ) + offsets.iOffset[i] );
}

inline float &PlanFloat( Actor::TweenState &ts, const PlanFloatOffsets &offsets, int i )
{
	return *reinterpret_cast<float *>( reinterpret_cast<char *>( &ts ) + offsets.iOffset[i] );
}

const RageVector4 g_IdentityQuat( 0, 0, 0, 1 );

bool IsIdentityQuat( const RageVector4 &q )
{
	return BlendsToItself( &q.x, &g_IdentityQuat.x, 4 );
}
}

// Lists the numbers that change between the two ends, with their values there, so Apply can skip
// the rest. It gives up, leaving NONE, when either quaternion is not the identity or more than
// MAX_FLOATS numbers change; UpdateTweening then blends by groups.
void Actor::BlendPlan::Make( const TweenState &start, const TweenState &end )
{
	static_assert( sizeof( RageVector4 ) == 4 * sizeof( float ), "quaternions are four floats" );
	iFloats = NONE;
	// The slerp of the identity with itself is not bit for bit the
	// identity, but it is the same every time: Apply makes it as the full
	// blend does.
	if( !IsIdentityQuat( start.quat ) || !IsIdentityQuat( end.quat ) )
		return;
	const PlanFloatOffsets &offsets = PlanFloats();
	int n = 0;
	for( int i = 0; i < offsets.iCount; ++i )
	{
		const float &x = PlanFloat( start, offsets, i ), &y = PlanFloat( end, offsets, i );
		if( BlendsToItself( &x, &y, 1 ) )
			continue;
		// Reached only for a number that does change, so exactly MAX_FLOATS of them still fit and
		// one more gives up.
		if( n == MAX_FLOATS )
			return;
		iIndex[n] = (unsigned char) i;
		fStart[n] = x;
		fEnd[n] = y;
		++n;
	}
	// Written last, so a plan abandoned halfway keeps the NONE set at the top.
	iFloats = (unsigned char) n;
}

// Writes only the listed numbers and the quaternion, so a full blend must have put the others into
// out beforehand. It uses the same Mix as the full blend, which keeps the results identical.
void Actor::BlendPlan::Apply( TweenState &out, float f ) const
{
	const PlanFloatOffsets &offsets = PlanFloats();
	for( int i = 0; i < iFloats; ++i )
		PlanFloat( out, offsets, iIndex[i] ) = Mix( fStart[i], fEnd[i], f );
	RageQuaternionSlerp( &out.quat, g_IdentityQuat, g_IdentityQuat, f );
}

// Finds which optional groups MakeWeightedAverage has to blend between these two ends. Position,
// rotation, quaternion and scale have no bit, as they are blended in any case.
int Actor::TweenState::GetGroupsToBlend( const TweenState &a, const TweenState &b )
{
	static_assert( sizeof( RageColor ) == 4 * sizeof( float ), "colours are four floats" );
	int iGroups = 0;
	if( !BlendsToItself( &a.fSkewX, &b.fSkewX, 1 ) )
		iGroups |= GROUP_SKEW;
	if( !BlendsToItself( a.crop, b.crop, 4 ) )
		iGroups |= GROUP_CROP;
	if( !BlendsToItself( a.fade, b.fade, 4 ) )
		iGroups |= GROUP_FADE;
	// Reads the four corner colours as one run of 16 floats, which is why the size of RageColor is
	// asserted above.
	if( !BlendsToItself( &a.diffuse[0].r, &b.diffuse[0].r, 16 ) )
		iGroups |= GROUP_DIFFUSE;
	if( !BlendsToItself( &a.glow.r, &b.glow.r, 4 ) )
		iGroups |= GROUP_GLOW;
	if( !BlendsToItself( &a.aux, &b.aux, 1 ) )
		iGroups |= GROUP_AUX;
	return iGroups;
}

Actor::Actor()
{
	InitState();
}

Actor::Actor( const Actor &cpy ):
	IMessageSubscriber( cpy )
{
	// The pointer is set only while a drawn state is being made or used, and refers to a state the
	// copy must not share; so an actor may not be copied in the middle of its drawing.
	ASSERT_M( cpy.m_pTempState == nullptr, "cpy.m_pTempState == NULL" );
// Members are copied by hand, so a new one has to join this list or the copy keeps its default.
// The drawn state is left out on purpose, as BeginDraw makes it when needed.
#define COPY( m ) m = cpy.m
	COPY( m_posOffset ); COPY( m_rotOffset ); COPY( m_zoomFactor ); COPY( m_fSkewOffset ); COPY( m_fPreRotationSkew );
	COPY( m_iPolygonMode ); COPY( m_fLineWidth );
	COPY( m_sName ); COPY( m_fHorizAlign ); COPY( m_fVertAlign ); COPY( m_bTextureFiltering );
	COPY( m_baseRotation ); COPY( m_baseScale ); COPY( m_fBaseAlpha ); COPY( m_size );
	COPY( m_current ); COPY( m_Tweens ); COPY( m_bFirstUpdate );
	COPY( m_Effect ); COPY( m_fSecsIntoEffect ); COPY( m_fEffectDelta ); COPY( m_fEffectPeriod );
	COPY( m_fEffectDelay ); COPY( m_fEffectOffset ); COPY( m_EffectClock ); COPY( m_effectColor1 );
	COPY( m_effectColor2 ); COPY( m_vEffectMagnitude );
	COPY( m_bVisible ); COPY( m_fHibernateSecondsLeft ); COPY( m_fShadowLength ); COPY( m_bIsAnimating );
	COPY( m_iDrawOrder ); COPY( m_bTextureWrapping ); COPY( m_BlendMode ); COPY( m_bClearZBuffer );
	COPY( m_ZTestMode ); COPY( m_bZWrite ); COPY( m_fZBias ); COPY( m_CullMode );
#undef COPY
	if( cpy.m_pRare && !cpy.m_pRare->mapNameToCommands.empty() )
		GetRare().mapNameToCommands = cpy.m_pRare->mapNameToCommands;
	if( cpy.m_pStart )
		m_pStart.reset( new TweenState( *cpy.m_pStart ) );
	// The type name, folder and effect command stay empty, and no message
	// is subscribed: the copy answers no broadcast until told to.
	if( cpy.m_pShader && DISPLAY )
		m_pShader = DISPLAY->ShaderAddRef( cpy.m_pShader );
}

namespace
{
Actor::DestroyedFn g_pfnDestroyed = nullptr;
}

void Actor::SetDestroyedFn( DestroyedFn pfn ) { g_pfnDestroyed = pfn; }

// Must choose the same allocator as operator delete below, since a block can only go back to the
// one it came from.
void *Actor::operator new( size_t iBytes )
{
	return ActorPool::IN_USE ? ActorPool::Allocate( iBytes ) : ::operator new( iBytes );
}

void Actor::operator delete( void *p, size_t iBytes ) noexcept
{
	if( ActorPool::IN_USE )
		ActorPool::Free( p, iBytes );
	else
		::operator delete( p );
}

Actor::~Actor()
{
	NoteTreeChanged();
	// Derived parts are already destroyed here, so the callback can use the pointer to identify
	// the actor but not as its former derived type.
	if( g_pfnDestroyed )
		g_pfnDestroyed( this );
	UnsubscribeAll();
	ClearShader();
}

Actor *Actor::Copy() const { return new Actor( *this ); }

// Serves the constructor and also resets an actor in use. The name, the size, the command map and
// the record of warnings already shown are kept, while tweens, shader, effect and message
// subscriptions go.
void Actor::InitState()
{
	m_posOffset = RageVector3( 0, 0, 0 );
	m_rotOffset = RageVector3( 0, 0, 0 );
	m_zoomFactor = RageVector3( 1, 1, 1 );
	m_fSkewOffset = 0;
	m_fPreRotationSkew = 0;
	m_iPolygonMode = 0;
	m_fLineWidth = 1;
	m_fHorizAlign = 0.5f;
	m_fVertAlign = 0.5f;
	m_bTextureFiltering = true;
	ClearShader();
	m_baseRotation = RageVector3( 0, 0, 0 );
	m_baseScale = RageVector3( 1, 1, 1 );
	m_fBaseAlpha = 1;

	m_current.Init();
	// Not freed: a command run by UpdateTweening may get here while the
	// caller still blends from the start state.
	if( m_pStart )
		m_pStart->Init();
	m_Tweens.clear();
	m_bTweenGroupsStale = true;
	m_pTempState = nullptr;

	m_Effect = no_effect;
	if( m_pRare )
		m_pRare->sEffectCommand = "";
	m_fSecsIntoEffect = 0;
	m_fEffectDelta = 0;
	m_fEffectPeriod = 1;
	m_fEffectDelay = 0;
	m_fEffectOffset = 0;
	m_EffectClock = CLOCK_TIMER;
	m_effectColor1 = RageColor( 1, 1, 1, 1 );
	m_effectColor2 = RageColor( 1, 1, 1, 1 );
	m_vEffectMagnitude = RageVector3( 0, 0, 10 );

	m_bVisible = true;
	m_fHibernateSecondsLeft = 0;
	m_fShadowLength = 0;
	m_bIsAnimating = true;
	m_iDrawOrder = 0;
	m_bTextureWrapping = false;
	m_BlendMode = BLEND_NORMAL;
	m_bClearZBuffer = false;
	m_ZTestMode = ZTEST_OFF;
	m_bZWrite = false;
	m_fZBias = 0;
	m_CullMode = CULL_NONE;
	if( m_pRare )
	{
		m_pRare->sTypeName = "";
		m_pRare->sXMLDir = "";
	}
	UnsubscribeAll();
}

// Allocates the seldom used fields on first need. Code that only reads should test m_pRare
// instead, as GetTypeName and GetXMLDir do, so that a plain actor never pays for them.
Actor::Rare &Actor::GetRare()
{
	if( !m_pRare )
		m_pRare.reset( new Rare );
	return *m_pRare;
}

const CStdString &Actor::GetTypeName() const
{
	static const CStdString s_sEmpty;
	return m_pRare ? m_pRare->sTypeName : s_sEmpty;
}

const CStdString &Actor::GetXMLDir() const
{
	static const CStdString s_sEmpty;
	return m_pRare ? m_pRare->sXMLDir : s_sEmpty;
}

void Actor::WarnOnce( const CStdString &sText, const CStdString &sDialogID )
{
	// The text alone decides: insert reports false for one this actor has already shown, and
	// neither the log nor the dialog is reached again, even under another dialog ID.
	if( !GetRare().setWarned.insert( sText ).second )
		return;
	if( LOG )
		LOG->Warn( "%s", sText.c_str() );
	Dialog::OK( ssprintf( "Warning: %s", sText.c_str() ), sDialogID );
}

void Actor::Draw()
{
	if( !m_bVisible || m_fHibernateSecondsLeft > 0 )
		return;
	// Has to come before BeginDraw: leaving after the matrix push without EndDraw would unbalance
	// the stack.
	if( EarlyAbortDraw() )
		return;
	BeginDraw();
	DrawPrimitives();
	EndDraw();
}

// Fills out with the current state as it should appear, leaving m_current alone. Pointing
// m_pTempState at out sends any write made through DestTweenState during the effect there rather
// than into the tween queue; the old pointer is put back for a caller already drawing.
void Actor::GetDrawnState( TweenState &out )
{
	out = m_current;
	TweenState *pOld = m_pTempState;
	m_pTempState = &out;
	if( m_Effect != no_effect )
		ApplyEffect( out );
	// Multiplies rather than replaces: a base alpha of 0.5 turns a corner's 0.8 into 0.4. Glow
	// keeps its own alpha.
	if( m_fBaseAlpha != 1 )
		for( int i = 0; i < 4; ++i )
			out.diffuse[i].a *= m_fBaseAlpha;
	m_pTempState = pOld;
}

void Actor::BeginDraw()
{
	DISPLAY->PushMatrix();

	// Without an effect or a base alpha the current state can be drawn as it is, which saves the
	// copy.
	m_pTempState = &m_current;
	if( m_Effect != no_effect || m_fBaseAlpha != 1 )
	{
		// Reused every frame; the current state never changes.
		if( !m_pDrawnState )
			m_pDrawnState.reset( new TweenState );
		GetDrawnState( *m_pDrawnState );
		m_pTempState = m_pDrawnState.get();
	}
	const TweenState &s = *m_pTempState;

	RageMatrix m;
	// Offsets add up while the three scales multiply: 2 with a base of 0.5 and a factor of 3 gives
	// 3. The transforms that follow do not commute, so their order is part of the result.
	RageMatrixTranslateScale( &m,
		s.pos.x + m_posOffset.x, s.pos.y + m_posOffset.y, s.pos.z + m_posOffset.z,
		s.scale.x * m_baseScale.x * m_zoomFactor.x,
		s.scale.y * m_baseScale.y * m_zoomFactor.y,
		s.scale.z * m_baseScale.z * m_zoomFactor.z );
	// The actor's own transform applies to what it draws before its
	// parents' do: a zoomed child keeps its place in a moved frame.
	DISPLAY->PostMultMatrix( m );

	if( m_fPreRotationSkew != 0 )
		DISPLAY->SkewX( m_fPreRotationSkew );

	const RageVector3 r = s.rotation + m_baseRotation + m_rotOffset;
	if( r.x != 0 || r.y != 0 || r.z != 0 )
	{
		RageMatrix rot;
		RageMatrixRotateXYZ( &rot, r.x, r.y, r.z );
		DISPLAY->PostMultMatrix( rot );
	}

	if( s.quat != RageVector4( 0, 0, 0, 1 ) )
	{
		RageMatrix q;
		RageMatrixFromQuaternion( &q, s.quat );
		DISPLAY->MultMatrix( q );
	}

	if( s.fSkewX + m_fSkewOffset != 0 )
		DISPLAY->SkewX( s.fSkewX + m_fSkewOffset );

	DISPLAY->SetPolygonMode( m_iPolygonMode ? POLYGON_LINE : POLYGON_FILL );
	DISPLAY->SetLineWidth( m_fLineWidth );
}

void Actor::SetGlobalRenderStates()
{
	DISPLAY->SetBlendMode( m_BlendMode );
	DISPLAY->SetZWrite( m_bZWrite );
	DISPLAY->SetZTestMode( m_ZTestMode );
	// "noeffect" draws only depth: lift it off what it masks.
	DISPLAY->SetZBias( (m_fZBias == 0 && m_BlendMode == BLEND_NO_EFFECT) ? 1.0f : m_fZBias );
	if( m_bClearZBuffer )
		DISPLAY->ClearZBuffer();
	DISPLAY->SetCullMode( m_CullMode );
}

void Actor::SetTextureRenderStates()
{
	DISPLAY->SetTextureWrapping( m_bTextureWrapping );
	DISPLAY->SetTextureFiltering( m_bTextureFiltering );
}

void Actor::EndDraw()
{
	DISPLAY->PopMatrix();
	// From here on, setters reach the tween queue or the current state again.
	m_pTempState = nullptr;
}

void Actor::Update( float fDeltaTime )
{
	// Written as a negated test so that NaN, which fails every comparison, is caught together with
	// negative values.
	if( !(fDeltaTime >= 0) )
	{
		if( LOG )
			LOG->Warn( "Bad update delta: %f", fDeltaTime );
		fDeltaTime = 0;
	}
	if( m_fHibernateSecondsLeft > 0 )
	{
		m_fHibernateSecondsLeft -= fDeltaTime;
		if( m_fHibernateSecondsLeft > 0 )
			return;
		// Time beyond the end of hibernation is not lost: with 0.5 seconds left and a delta of
		// 0.7, the actor wakes and updates by 0.2.
		fDeltaTime = -m_fHibernateSecondsLeft;
		m_fHibernateSecondsLeft = 0;
	}
	UpdateInternal( fDeltaTime );
}

void Actor::UpdateInternal( float fDeltaTime )
{
	// Cleared before tweening, so a command played there already finds it false.
	m_bFirstUpdate = false;
	UpdateEffectClock( fDeltaTime );
	UpdateTweening( fDeltaTime );
}

// Maps the share p of elapsed time to the share of the way covered. At p = 0.5, accelerate gives
// 0.25 and decelerate 0.75. The result may leave the range 0 to 1, so the blend must cope with
// overshoot.
float Actor::GetTweenFraction( TweenType tt, float p, const CStdString &sExpression )
{
	switch( tt )
	{
	case TWEEN_LINEAR: return p;
	case TWEEN_ACCELERATE: return p * p;
	case TWEEN_DECELERATE: return 1 - (1 - p) * (1 - p);
	// sin(1.1) is about 0.89, so this runs from about 0 to 1, dipping below 0 on the way; the next
	// case mirrors it and rises above 1 before settling.
	case TWEEN_BOUNCE_BEGIN: return 1 - RageFastSin( 1.1f + p * (PI - 1.1f) ) / 0.89f;
	case TWEEN_BOUNCE_END: return RageFastSin( 1.1f + (1 - p) * (PI - 1.1f) ) / 0.89f;
	// Swings past the target: at p = 0.4 the cosine is -1 and the result is 1 + 1/2.2, about 1.45.
	// At p = 1 the cosine is 0, so it ends on 1.
	case TWEEN_SPRING: return 1 - RageFastCos( p * PI * 2.5f ) / (p * 3 + 1);
	case TWEEN_EXPRESSION:
	{
		// Puts the number into the text in place of "%f", so p = 0.5 is evaluated as 0.500000.
		CStdString s = sExpression;
		s.Replace( "%f", ssprintf( "%f", p ) );
		return LuaHelpers::RunExpressionF( s );
	}
	default:
		FAIL_M( "Invalid actor tween type!" );
	}
}

// Spends the delta along the queue: with tweens of 0.2 and 1 second, a delta of 0.5 finishes the
// first and takes the second to 0.3. An unfinished tween uses up all that remains, which ends the
// loop. A zero-length tween still needs some delta left, else it waits for the next update.
void Actor::UpdateTweening( float fDeltaTime )
{
	while( !m_Tweens.empty() && fDeltaTime != 0 )
	{
		// A command played below may queue or stop tweens: re-read the
		// front each time instead of holding references across the call.
		if( !m_Tweens.front().bStarted )
		{
			m_Tweens.front().bStarted = true;
			// Taken when the tween starts, not when it was queued, so the blend begins wherever
			// the actor has got to by then.
			StartState() = m_current;
			m_bTweenGroupsStale = true;
			// A copy, because the command may clear the queue and destroy the string it was read
			// from.
			const CStdString sCommand = m_Tweens.front().state.sCommandName;
			if( !sCommand.empty() )
			{
				// QueueMessage puts the "!" in front; what follows is the name of the message to
				// broadcast.
				if( sCommand[0] == '!' )
				{
					if( MESSAGEMAN )
						MESSAGEMAN->Broadcast( sCommand.substr( 1 ) );
				}
				else
					PlayCommand( sCommand, nullptr );
				// The command may have emptied the queue, for example through FinishTweening, and
				// front() must not be called then.
				if( m_Tweens.empty() )
					break;
			}
		}

		TweenStateAndInfo &t = m_Tweens.front();
		const float fSecs = std::min( t.info.fTimeLeft, fDeltaTime );
		t.info.fTimeLeft -= fSecs;
		fDeltaTime -= fSecs;

		// Handled before the division below, so a tween of zero length never divides by its zero
		// time. Taking over the end state itself also avoids the rounding of a last blend.
		if( t.info.fTimeLeft <= 0 )
		{
			m_current = t.state;
			// BeginTweening copies m_current into a new tween; a name left here would play the
			// command a second time.
			m_current.sCommandName = "";
			// t refers into this element, so nothing may use it after the erase.
			m_Tweens.erase( m_Tweens.begin() );
			continue;
		}

		// With 1.5 seconds left of 2, p is 0.25.
		const float p = 1 - t.info.fTimeLeft / t.info.fTweenTime;
		const float f = GetTweenFraction( t.info.type, p, t.sExpression );
		// Only what start and end do not share changes, and the current
		// state is written nowhere else while a tween runs (but by spin,
		// which the blend of the rotation undoes): unless a state was
		// changed since the groups were found, blend only those, or only
		// the plan's few numbers.
		if( std::isfinite( f ) && !m_bTweenGroupsStale && t.plan.iFloats != BlendPlan::NONE && m_Effect != spin )
		{
			t.plan.Apply( m_current, f );
			continue;
		}
		const TweenState &start = StartState();
		// Skipping equal numbers is valid only for a finite f, so any other value blends every
		// group.
		if( !std::isfinite( f ) )
			TweenState::MakeWeightedAverage( m_current, start, t.state, f );
		else
		{
			if( m_bTweenGroupsStale )
			{
				m_iTweenGroups = (unsigned char) TweenState::GetGroupsToBlend( start, t.state );
				t.plan.Make( start, t.state );
				m_bTweenGroupsStale = false;
				// Brings back what a change to the current state made.
				TweenState::MakeWeightedAverage( m_current, start, t.state, f );
			}
			else
				TweenState::MakeWeightedAverage( m_current, start, t.state, f, m_iTweenGroups );
		}
	}
}

// Reads the start state without creating one; an actor that has none gets the shared initial
// state.
const Actor::TweenState &Actor::GetStartState() const
{
	static const TweenState s_Initial;
	return m_pStart ? *m_pStart : s_Initial;
}

Actor::TweenState &Actor::StartState()
{
	if( !m_pStart )
		m_pStart.reset( new TweenState );
	return *m_pStart;
}

// Chooses where setters write: the state being drawn if there is one, the current state if no
// tween is queued, otherwise the end of the last tween. A setter called after BeginTweening
// therefore sets where that tween goes.
Actor::TweenState &Actor::DestTweenState()
{
	// The caller may change the running tween's end or the current state.
	m_bTweenGroupsStale = true;
	if( m_pTempState )
		return *m_pTempState;
	if( m_Tweens.empty() )
		return m_current;
	return m_Tweens.back().state;
}

// Makes the same choice as DestTweenState for reading only, without marking the blend stale; the
// two must be kept in step.
const Actor::TweenState &Actor::PeekDestTweenState() const
{
	if( m_pTempState )
		return *m_pTempState;
	if( m_Tweens.empty() )
		return m_current;
	return m_Tweens.back().state;
}

void Actor::BeginTweening( float fSeconds, TweenType tt, const CStdString &sExpression )
{
	ASSERT_M( tt >= 0 && tt < NUM_TWEEN_TYPES, "Invalid actor tween type!" );
	fSeconds = FiniteOrZero( fSeconds );
	// Theme commands can ask for this every frame: a modal box on each call
	// would hold the game, so each actor shows it once, under an ID the
	// player can silence.
	if( fSeconds < 0 )
		WarnOnce( "Negative tween time", "NEGATIVE_TWEEN_TIME" );
	if( !(fSeconds > 0) )
		fSeconds = 0;

	// Tested before adding, so the queue can reach 51 entries and the next call empties it. The
	// new tween then starts out from the current state, not from the dropped targets.
	if( m_Tweens.size() > 50 )
	{
		const CStdString sError = ssprintf( "Tween overflow (size: %u, %s in %s's xml)",
			(unsigned) m_Tweens.size(), GetTypeName().c_str(), GetXMLDir().c_str() );
		if( LOG )
			LOG->Warn( "%s", sError.c_str() );
		ThemeManager::SystemMessageNoAnimate( sError );
		m_Tweens.clear();
	}

	TweenStateAndInfo t;
	// The end begins as a copy of the state before it, so only what later setters change will
	// move. The command name is dropped, or this tween would repeat the one queued before it.
	if( m_Tweens.empty() )
		t.state = m_current;
	else
	{
		t.state = m_Tweens.back().state;
		t.state.sCommandName = "";
	}
	t.info.type = tt;
	t.info.fTimeLeft = t.info.fTweenTime = fSeconds;
	t.sExpression = sExpression;
	m_Tweens.push_back( t );
}

void Actor::Sleep( float fSeconds )
{
	BeginTweening( fSeconds, TWEEN_LINEAR );
	// Gives setters called after the sleep a target of their own. Without it they would change the
	// end of the sleep, and the actor would drift there while it should rest.
	BeginTweening( 0, TWEEN_LINEAR );
}

void Actor::QueueCommand( const CStdString &sCommandName )
{
	// The command gets its own zero-length tween, so it runs once the earlier ones are done and
	// does not overwrite a name stored in them.
	BeginTweening( 0, TWEEN_LINEAR );
	DestTweenState().sCommandName = sCommandName;
}

void Actor::QueueMessage( const CStdString &sMessageName )
{
	BeginTweening( 0, TWEEN_LINEAR );
	DestTweenState().sCommandName = "!" + sMessageName;
}

void Actor::FinishTweening()
{
	m_bTweenGroupsStale = true;
	// Jumps to the last target; commands and messages still waiting in the queue are dropped, not
	// played. With an empty queue this assigns the current state to itself.
	m_current = DestTweenState();
	m_current.sCommandName = "";
	m_Tweens.clear();
}

// Scaling both times keeps the progress, so nothing jumps: 1 second left of 2 becomes 0.5 of 1
// with a factor of 0.5. A factor of 0, which non-finite values turn into, makes every tween finish
// as soon as it is updated.
void Actor::HurryTweening( float fFactor )
{
	fFactor = FiniteOrZero( fFactor );
	for( TweenStateAndInfo &t: m_Tweens )
	{
		t.info.fTimeLeft *= fFactor;
		t.info.fTweenTime *= fFactor;
	}
}

float Actor::GetTweenTimeLeft() const
{
	float f = m_fHibernateSecondsLeft;
	for( const TweenStateAndInfo &t: m_Tweens )
		f += t.info.fTimeLeft;
	return f;
}

// Writes the start, the current state and every queued end, so that no running or waiting tween
// pulls x back to an older value.
void Actor::SetAllStatesX( float f )
{
	m_bTweenGroupsStale = true;
	m_current.pos.x = f;
	StartState().pos.x = f;
	for( TweenStateAndInfo &t: m_Tweens )
		t.state.pos.x = f;
}

void Actor::SetAllStatesDiffuseColor( const RageColor &c )
{
	m_bTweenGroupsStale = true;
	auto Set = [&c]( TweenState &ts ) {
		// Each state keeps its own alpha, so a fade that is under way goes on in the new colour.
		for( RageColor &d: ts.diffuse )
			d = RageColor( c.r, c.g, c.b, d.a );
	};
	Set( m_current );
	Set( StartState() );
	for( TweenStateAndInfo &t: m_Tweens )
		Set( t.state );
}

void Actor::CopyTweening( const Actor &from )
{
	m_bTweenGroupsStale = true;
	m_current = from.m_current;
	// Reads through the const getter, so a source without a start state is not made to allocate
	// one.
	StartState() = from.GetStartState();
	m_Tweens = from.m_Tweens;
}

void Actor::SetDiffuse( const RageColor &c )
{
	for( RageColor &d: DestTweenState().diffuse )
		d = c;
}

void Actor::SetDiffuseAlpha( float f )
{
	for( RageColor &d: DestTweenState().diffuse )
		d.a = f;
}

void Actor::SetDiffuseColor( const RageColor &c )
{
	for( RageColor &d: DestTweenState().diffuse )
		d = RageColor( c.r, c.g, c.b, d.a );
}

void Actor::SetDiffuseEdge( Edge e, const RageColor &c )
{
	TweenState &d = DestTweenState();
	// The edge's value picks the pair of corners it covers. Two edges can share a corner, and the
	// later call wins there: rows 0 and 2 both write corner 0.
	static const int iCorners[4][2] = { { 0, 1 }, { 2, 3 }, { 0, 2 }, { 1, 3 } };
	d.diffuse[iCorners[e][0]] = c;
	d.diffuse[iCorners[e][1]] = c;
}

// The turn is multiplied onto the quaternion, apart from the rotation angles, so the order of
// heading, pitch and roll calls matters. A quaternion other than the identity also rules out the
// short BlendPlan.
void Actor::AddRotationH( float fDegrees )
{
	RageVector4 q;
	RageQuaternionFromHeading( &q, fDegrees );
	TweenState &d = DestTweenState();
	RageQuaternionMultiply( &d.quat, d.quat, q );
}

void Actor::AddRotationP( float fDegrees )
{
	RageVector4 q;
	RageQuaternionFromPitch( &q, fDegrees );
	TweenState &d = DestTweenState();
	RageQuaternionMultiply( &d.quat, d.quat, q );
}

void Actor::AddRotationR( float fDegrees )
{
	RageVector4 q;
	RageQuaternionFromRoll( &q, fDegrees );
	TweenState &d = DestTweenState();
	RageQuaternionMultiply( &d.quat, d.quat, q );
}

// Fits width and height separately, so proportions may change: a rectangle 640 wide gives an actor
// 320 wide a zoom of 2. Both sizes must be non-zero.
void Actor::StretchTo( const RectF &r )
{
	SetXY( (r.left + r.right) / 2, (r.top + r.bottom) / 2 );
	SetZoomX( (r.right - r.left) / m_size.x );
	SetZoomY( (r.bottom - r.top) / m_size.y );
}

void Actor::ScaleTo( const RectF &r, bool bCover )
{
	const float w = r.right - r.left, h = r.bottom - r.top;
	// The zoom below is made from absolute values, so a reversed rectangle is shown by turning the
	// actor round instead.
	if( w < 0 )
		SetRotationY( 180 );
	if( h < 0 )
		SetRotationX( 180 );
	const float zx = fabsf( w / m_size.x ), zy = fabsf( h / m_size.y );
	SetXY( r.left + w * 0.5f, r.top + h * 0.5f );
	// A 640 by 480 rectangle and a 320 by 320 actor give 2 and 1.5: covering takes 2 and overflows
	// the height, fitting takes 1.5 and leaves the sides free.
	SetZoom( bCover ? std::max( zx, zy ) : std::min( zx, zy ) );
}

void Actor::SetHorizAlign( const CStdString &s )
{
	static const char *const szNames[] = { "left", "center", "right" };
	// The index becomes the enum value, so the names must follow HorizAlign's order. An unknown
	// name leaves the alignment as it was.
	for( int i = 0; i < 3; ++i )
		if( CompareNoCaseASCII( s, szNames[i] ) == 0 )
			return SetHorizAlign( HorizAlign( i ) );
	if( LOG )
		LOG->Warn( "Invalid HorizAlign mode: %s", s.c_str() );
}

void Actor::SetVertAlign( const CStdString &s )
{
	static const char *const szNames[] = { "top", "middle", "bottom" };
	for( int i = 0; i < 3; ++i )
		if( CompareNoCaseASCII( s, szNames[i] ) == 0 )
			return SetVertAlign( VertAlign( i ) );
	if( LOG )
		LOG->Warn( "Invalid VertAlign mode: %s", s.c_str() );
}

void Actor::SetBlendMode( const CStdString &s )
{
	const BlendMode m = StringToBlendMode( s );
	// An unknown name is logged and the old mode stays; the cull and depth test setters below do
	// the same.
	if( m == BLEND_INVALID )
	{
		if( LOG )
			LOG->Warn( "Invalid blend mode: %s", s.c_str() );
		return;
	}
	SetBlendMode( m );
}

void Actor::SetCullMode( const CStdString &s )
{
	const CullMode m = StringToCullMode( s );
	if( m == CULL_INVALID )
	{
		if( LOG )
			LOG->Warn( "Invalid cull mode: %s", s.c_str() );
		return;
	}
	SetCullMode( m );
}

void Actor::SetZTestMode( const CStdString &s )
{
	const ZTestMode m = StringToZTestMode( s );
	if( m == ZTEST_INVALID )
	{
		if( LOG )
			LOG->Warn( "Invalid ZTestMode mode: %s", s.c_str() );
		return;
	}
	SetZTestMode( m );
}

void Actor::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	pNode->GetAttrValue( "Name", m_sName );
	CStdString &sTypeName = GetRare().sTypeName;
	// A node without a Type attribute is named after its tag.
	if( !pNode->GetAttrValue( "Type", sTypeName ) )
		sTypeName = pNode->m_sName;

	CStdString sVar;
	if( pNode->GetAttrValue( "Var", sVar ) )
	{
		// Stored through the Lua API: the name is never spliced into code.
		if( IsLuaIdentifier( sVar ) )
		{
			// The state taken here has to be handed back with Release on every path.
			lua_State *L = LUA->Get();
			PushSelf( L );
			lua_setglobal( L, sVar.c_str() );
			LUA->Release( L );
		}
		else if( LOG )
			LOG->Warn( "%s: Var \"%s\" is not a Lua name; ignored", GetTypeName().c_str(), sVar.c_str() );
	}

	GetRare().sXMLDir = sDir;

	float f;
	if( pNode->GetAttrValue( "BaseRotationXDegrees", f ) ) m_baseRotation.x = f;
	if( pNode->GetAttrValue( "BaseRotationYDegrees", f ) ) m_baseRotation.y = f;
	if( pNode->GetAttrValue( "BaseRotationZDegrees", f ) ) m_baseRotation.z = f;
	if( pNode->GetAttrValue( "BaseZoomX", f ) ) m_baseScale.x = f;
	if( pNode->GetAttrValue( "BaseZoomY", f ) ) m_baseScale.y = f;
	if( pNode->GetAttrValue( "BaseZoomZ", f ) ) m_baseScale.z = f;

	CStdString sVert, sFrag, s;
	if( pNode->GetAttrValue( "Vert", s ) )
	{
		sVert = sDir + s;
		SimplifyPath( sVert );
	}
	// "Shader" is read only when "Frag" is missing, so "Frag" wins if both are given.
	if( pNode->GetAttrValue( "Frag", s ) || pNode->GetAttrValue( "Shader", s ) )
	{
		sFrag = sDir + s;
		SimplifyPath( sFrag );
	}
	LoadShader( sVert, sFrag );

	for( const auto &attr: pNode->GetAttrs() )
	{
		const CStdString &sKeyName = attr.first;
		// Any attribute ending in "Command", in whatever case, defines a command: "OffCommand"
		// gives "Off", and a bare "Command" stands for "On".
		if( sKeyName.size() < 7 || CompareNoCaseASCII( sKeyName.Right( 7 ), "Command" ) != 0 )
			continue;
		CStdString sValue = attr.second;
		ThemeManager::EvaluateString( sValue );
		apActorCommands apac( new ActorCommands( sValue ) );
		CStdString sCmdName = sKeyName.Left( sKeyName.size() - 7 );
		if( sKeyName.size() == 7 )
			sCmdName = "On";
		AddCommand( sCmdName, apac );
	}

	// Played after all attributes are read, so Init may use any command of the node wherever it
	// stands in the list.
	PlayCommand( "Init", nullptr );
}

#ifndef ACTOR_H
#define ACTOR_H

// The base of everything a screen draws: a name, a tweened pose, a running
// effect, render states, a shader program, a draw order and the named
// commands (compiled Lua) that themes attach and messages trigger.
// Subclasses draw in DrawPrimitives. Main thread only.
//
// Clocks are exact: actors move only by the seconds handed to Update; the
// music and beat clocks come from SetMusicTime, lamp clocks from
// SetCabinetLightLevel, and what reads program time reads GetProgramTime.

#include "core/global.h"
#include "actors/ActorPool.h"
#include "charts/CabinetLight.h"
#include "core/RageTypes.h"
#include "display/RageDisplayTypes.h"
#include "themes/ActorCommands.h"
#include "themes/MessageManager.h"
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

struct lua_State;
class XmlNode;
class RageShaderProgram;
class LuaReference;

enum TweenType
{
	TWEEN_LINEAR,
	TWEEN_ACCELERATE,
	TWEEN_DECELERATE,
	TWEEN_BOUNCE_BEGIN,
	TWEEN_BOUNCE_END,
	TWEEN_SPRING,
	TWEEN_EXPRESSION,
	NUM_TWEEN_TYPES
};

// One byte: it sits in the actor's first cache line.
enum ActorEffect: unsigned char
{
	no_effect,
	effect_lua,
	diffuse_blink,
	diffuse_shift,
	diffuse_ramp,
	glow_blink,
	glow_shift,
	glow_ramp,
	rainbow,
	wag,
	floor_wag,
	bounce,
	bob,
	pulse,
	pulse_ramp,
	spin,
	vibrate,
	NUM_ACTOR_EFFECTS
};

// Timer, music seconds, music beat, or 1000 + a cabinet lamp.
enum EffectClock
{
	CLOCK_TIMER = 0,
	CLOCK_BGM_TIME = 1,
	CLOCK_BGM_BEAT = 2,
	CLOCK_LIGHT_0 = 1000,
	CLOCK_LIGHT_LAST = CLOCK_LIGHT_0 + 7
};

enum HorizAlign { align_left, align_center, align_right };
enum VertAlign { align_top, align_middle, align_bottom };


class Actor: public IMessageSubscriber
{
public:
	struct TweenState
	{
		RageVector3 pos{ 0, 0, 0 };
		RageVector3 rotation{ 0, 0, 0 };
		RageVector4 quat{ 0, 0, 0, 1 };
		RageVector3 scale{ 1, 1, 1 };
		float fSkewX = 0;
		float crop[4] = { 0, 0, 0, 0 }; // left, top, right, bottom
		float fade[4] = { 0, 0, 0, 0 };
		// Upper-left, upper-right, lower-left, lower-right.
		RageColor diffuse[4] = { RageColor( 1, 1, 1, 1 ), RageColor( 1, 1, 1, 1 ), RageColor( 1, 1, 1, 1 ), RageColor( 1, 1, 1, 1 ) };
		RageColor glow{ 1, 1, 1, 0 };
		float aux = 0;
		// Played (or, after "!", broadcast) when the tween ending here begins.
		CStdString sCommandName;

		void Init() { *this = TweenState(); }
		// start + (end - start) * f per number, the quaternion by slerp.
		static void MakeWeightedAverage( TweenState &out, const TweenState &start, const TweenState &end, float f );

		// The groups past the transform (which is always blended): a set
		// bit names a group that start and end may not share. A group they
		// share exactly blends to itself, so a tween need not touch it.
		enum
		{
			GROUP_SKEW = 1 << 0,
			GROUP_CROP = 1 << 1,
			GROUP_FADE = 1 << 2,
			GROUP_DIFFUSE = 1 << 3,
			GROUP_GLOW = 1 << 4,
			GROUP_AUX = 1 << 5,
			ALL_GROUPS = (1 << 6) - 1
		};
		static int GetGroupsToBlend( const TweenState &start, const TweenState &end );
		// MakeWeightedAverage for the transform and the given groups only.
		static void MakeWeightedAverage( TweenState &out, const TweenState &start, const TweenState &end, float f, int iGroups );
	};

	struct TweenInfo
	{
		TweenType type = TWEEN_LINEAR;
		float fTimeLeft = 0;
		float fTweenTime = 0;
	};

private:
	// The few numbers a running tween changes, with their start and end
	// values: a tween of a position or an alpha blends only those, reading
	// neither the start state nor the rest of its end state. Made when
	// the tween's groups are found.
	struct BlendPlan
	{
		enum { MAX_FLOATS = 5, NONE = 0xff };
		// NONE: more numbers change, or the quaternion is not the identity
		// at both ends; the tween blends whole groups instead.
		unsigned char iFloats = NONE;
		unsigned char iIndex[MAX_FLOATS] = {};
		float fStart[MAX_FLOATS] = {};
		float fEnd[MAX_FLOATS] = {};
		void Make( const TweenState &start, const TweenState &end );
		void Apply( TweenState &out, float f ) const;
	};
	// 64-byte aligned, so what a running tween reads (times, flag and
	// plan) is one cache line.
	struct alignas( 64 ) TweenStateAndInfo
	{
		TweenInfo info;
		// Set once the tween has begun: its start state is taken and its
		// command played then, and never again.
		bool bStarted = false;
		BlendPlan plan;
		CStdString sExpression; // TWEEN_EXPRESSION only
		TweenState state;
	};
	// What every update reads sits in the object's first cache line (after
	// the virtual table pointer), what a draw reads next: a large tree is
	// walked every frame, and each actor should cost it as few cache lines
	// as it can. What few actors use lives behind m_pRare.
	// Front first. A vector: an empty one costs no allocation, and the queue
	// never holds more than 51 entries.
	std::vector<TweenStateAndInfo, ActorPoolAllocator<TweenStateAndInfo>> m_Tweens;
	float m_fHibernateSecondsLeft = 0;
	bool m_bVisible = true;
	bool m_bFirstUpdate = true;
	bool m_bIsAnimating = true;
	bool m_bTextureWrapping = false;
	// Whether the groups the front tween blends must be found again: set
	// whenever a state the tween reads or writes may have been changed
	// from outside the update.
	bool m_bTweenGroupsStale = true;
	// What a loop over many actors may load ahead beyond the actor's own
	// lines, set by the derived classes that have it, so the loop can see
	// it without a virtual call (which would itself wait on memory):
	// READ_AHEAD_CHILD_LIST a frame's child list, READ_AHEAD_DRAW_DATA
	// what PrefetchDrawData loads.
	enum { READ_AHEAD_CHILD_LIST = 1, READ_AHEAD_DRAW_DATA = 2 };
	unsigned char m_iReadAhead = 0;
	friend class ActorFrame;
	unsigned char m_iTweenGroups = TweenState::ALL_GROUPS;
	ActorEffect m_Effect = no_effect;
	EffectClock m_EffectClock = CLOCK_TIMER;
	float m_fSecsIntoEffect = 0;
	float m_fEffectDelta = 0;
	float m_fEffectPeriod = 1;
	float m_fEffectDelay = 0;
	TweenState m_current;
	TweenState *m_pTempState = nullptr;

public:
	// Actors made with new come from the actor pool (see ActorPool); the
	// size a delete passes is the actor's own, through the virtual
	// destructor.
	static void *operator new( size_t iBytes );
	static void operator delete( void *p, size_t iBytes ) noexcept;
	Actor();
	Actor( const Actor &cpy );
	Actor &operator=( const Actor & ) = delete;
	~Actor() override;

	void HandleMessage( const CStdString &sMessage ) override;
	virtual Actor *Copy() const;
	virtual void InitState();
	virtual bool EarlyAbortDraw() const { return false; }
	virtual void BeginDraw();
	virtual void SetGlobalRenderStates();
	virtual void SetTextureRenderStates();
	virtual void DrawPrimitives() {}
	virtual void EndDraw();
	virtual void Update( float fDeltaTime );
	virtual void UpdateInternal( float fDeltaTime );
	virtual void SetName( const CStdString &sName ) { m_sName = sName; }
	virtual void SetPosition( float fSeconds ) {}
	virtual void SetBaseAlpha( float fAlpha ) { m_fBaseAlpha = fAlpha; }
	virtual void SetDiffuse( const RageColor &c );
	virtual void SetDiffuseAlpha( float f );
	virtual void FinishTweening();
	virtual void HurryTweening( float fFactor );
	virtual float GetTweenTimeLeft() const;
	virtual void SetHorizAlign( HorizAlign ha ) { m_fHorizAlign = ha * 0.5f; }
	virtual void SetHorizAlign( const CStdString &s );
	virtual void SetVertAlign( VertAlign va ) { m_fVertAlign = va * 0.5f; }
	virtual void SetVertAlign( const CStdString &s );
	virtual void EnableAnimation( bool b ) { m_bIsAnimating = b; }
	virtual void SetZTestMode( ZTestMode mode ) { m_ZTestMode = mode; }
	virtual void SetZWrite( bool b ) { m_bZWrite = b; }
	virtual void SetCullMode( CullMode mode ) { m_CullMode = mode; }
	virtual void SetShaderProgram( RageShaderProgram *pProgram );
	virtual void PushSelf( lua_State *L );
	virtual void PlayCommand( const CStdString &sCommandName, Actor *pParent = nullptr );
	virtual void RunCommands( const LuaReference &cmds, Actor *pParent = nullptr );
	void RunCommands( const apActorCommands &cmds, Actor *pParent = nullptr ) { RunCommands( *cmds, pParent ); }
	virtual void RunCommandsOnLeaves( const LuaReference &cmds, Actor *pParent = nullptr ) { RunCommands( cmds, pParent ); }
	virtual void RunCommands( const CStdString &sCommands );
	virtual int GetNumStates() const { return 1; }
	virtual void SetState( int iNewState ) {}
	virtual float GetAnimationLengthSeconds() const { return 0; }
	virtual void SetSecondsIntoAnimation( float fSeconds ) {}
	virtual void SetUpdateRate( float fRate ) {}
	virtual Actor *GetChild( const CStdString &sName ) { return this; }
	virtual int GetNumChildren() const { return 0; }

	void Draw();
	// The object's first 64 bytes, what every update reads: the heap
	// aligns objects to 16 bytes, not to lines, so they may lie on two.
	void PrefetchFirstBytes() const { Prefetch64Bytes( uintptr_t( this ) ); }
	// The first 64 bytes past the actor's own fields, where a derived
	// class keeps what it reads first (a frame its child list, a text its
	// glyphs); past a plain actor this loads the heap's next object,
	// harmlessly.
	void PrefetchDerivedFirstBytes() const { Prefetch64Bytes( uintptr_t( this ) + sizeof( Actor ) ); }
	// A hint for loops over many actors: starts loading what a draw of
	// this actor reads (its first line, the transform of its current
	// state, the secondary and base transforms, the render states, a
	// derived class's first fields), so a walk over a large tree need not
	// wait on memory one actor at a time.
	void PrefetchForDraw() const
	{
		PrefetchFirstBytes();
		__builtin_prefetch( &m_current.scale );
		__builtin_prefetch( &m_posOffset );
		__builtin_prefetch( &m_fBaseAlpha );
		__builtin_prefetch( &m_CullMode );
		PrefetchDerivedFirstBytes();
	}
	// The same for an update, in stages a loop over many actors runs a step
	// apart (the first for the actor furthest ahead): the first loads the
	// object's first line (what an update of an actor with no tween or
	// effect reads); each later stage reads only what the one before it
	// loaded. A frame's stages load its child list and its children's
	// first lines, so a walk over a large tree waits on memory once per
	// many actors, not once per actor.
	void PrefetchForUpdate() const { PrefetchFirstBytes(); }
	bool HasChildList() const { return m_iReadAhead & READ_AHEAD_CHILD_LIST; }
	bool HasDrawData() const { return m_iReadAhead & READ_AHEAD_DRAW_DATA; }
	// For actors with HasDrawData, once the lines PrefetchForDraw loads are
	// in the cache: starts loading what the draw reads through them (a
	// text's glyph textures).
	virtual void PrefetchDrawData() const {}
	// Addresses only, beside PrefetchForDraw for an actor whose draw
	// reads its colours (one with HasDrawData): an actor that draws
	// nothing of its own does not read them.
	void PrefetchColors() const
	{
		__builtin_prefetch( &m_current.diffuse[0] );
		__builtin_prefetch( &m_current.glow );
	}
	// What a running tween reads and writes, once the actor's first line
	// is in the cache: the front of the queue's first entry and the
	// current state's transform.
	void PrefetchTweens() const
	{
		if( m_Tweens.empty() )
			return;
		__builtin_prefetch( m_Tweens.data() );
		__builtin_prefetch( &m_current.pos, 1 );
		__builtin_prefetch( &m_current.scale, 1 );
	}
	bool IsFirstUpdate() const { return m_bFirstUpdate; }

	// What the setters change: the state being drawn (during drawing), else
	// the current state with nothing queued, else the last queued destination.
	TweenState &DestTweenState();
	// The same state for reading only (what a draw reads): unlike
	// DestTweenState, which hands out a state to change, it leaves the
	// running tween's bookkeeping alone.
	const TweenState &PeekDestTweenState() const;
	const TweenState &GetCurrentState() const { return m_current; }
	const TweenState &GetStartState() const;
	int GetNumTweens() const { return (int) m_Tweens.size(); }
	const TweenState &GetTweenDest( int i ) const { return m_Tweens[i].state; }
	const TweenInfo &GetTweenInfo( int i ) const { return m_Tweens[i].info; }
	// The state a draw would use now: the current state with the effect
	// and the base alpha applied. Changes nothing.
	void GetDrawnState( TweenState &out );

	const CStdString &GetName() const { return m_sName; }
	float GetX() const { return m_current.pos.x; }
	float GetY() const { return m_current.pos.y; }
	float GetZ() const { return m_current.pos.z; }
	void SetX( float f ) { DestTweenState().pos.x = f; }
	void SetY( float f ) { DestTweenState().pos.y = f; }
	void SetZ( float f ) { DestTweenState().pos.z = f; }
	void SetXY( float x, float y ) { TweenState &d = DestTweenState(); d.pos.x = x; d.pos.y = y; }
	void AddX( float f ) { DestTweenState().pos.x += f; }
	void AddY( float f ) { DestTweenState().pos.y += f; }
	void AddZ( float f ) { DestTweenState().pos.z += f; }
	void SetZoom( float f ) { TweenState &d = DestTweenState(); d.scale.x = f; d.scale.y = f; }
	void SetZoomX( float f ) { DestTweenState().scale.x = f; }
	void SetZoomY( float f ) { DestTweenState().scale.y = f; }
	void SetZoomZ( float f ) { DestTweenState().scale.z = f; }
	float GetZoom() const { return PeekDestTweenState().scale.x; }
	float GetZoomX() const { return PeekDestTweenState().scale.x; }
	float GetZoomY() const { return PeekDestTweenState().scale.y; }
	float GetZoomZ() const { return PeekDestTweenState().scale.z; }
	void ZoomTo( float fWidth, float fHeight ) { ZoomToWidth( fWidth ); ZoomToHeight( fHeight ); }
	void ZoomToWidth( float f ) { SetZoomX( f / m_size.x ); }
	void ZoomToHeight( float f ) { SetZoomY( f / m_size.y ); }
	void SetRotationX( float f ) { DestTweenState().rotation.x = f; }
	void SetRotationY( float f ) { DestTweenState().rotation.y = f; }
	void SetRotationZ( float f ) { DestTweenState().rotation.z = f; }
	void AddRotationX( float f ) { DestTweenState().rotation.x += f; }
	void AddRotationY( float f ) { DestTweenState().rotation.y += f; }
	void AddRotationZ( float f ) { DestTweenState().rotation.z += f; }
	void AddRotationH( float fDegrees );
	void AddRotationP( float fDegrees );
	void AddRotationR( float fDegrees );
	void SetSkewX( float f ) { DestTweenState().fSkewX = f; }
	void SetCrop( int iSide, float f ) { DestTweenState().crop[iSide] = f; }
	void SetFade( int iSide, float f ) { DestTweenState().fade[iSide] = f; }
	void SetDiffuseCorner( int iCorner, const RageColor &c ) { DestTweenState().diffuse[iCorner] = c; }
	enum Edge { EDGE_TOP, EDGE_BOTTOM, EDGE_LEFT, EDGE_RIGHT };
	void SetDiffuseEdge( Edge e, const RageColor &c );
	void SetDiffuseColor( const RageColor &c );
	void SetGlow( const RageColor &c ) { DestTweenState().glow = c; }
	void SetAux( float f ) { DestTweenState().aux = f; }
	float GetAux() const { return m_current.aux; }
	RageColor GetDiffuse() const { return m_current.diffuse[0]; }

	void StretchTo( const RectF &r );
	void ScaleToCover( const RectF &r ) { ScaleTo( r, true ); }
	void ScaleToFit( const RectF &r ) { ScaleTo( r, false ); }

	float GetUnzoomedWidth() const { return m_size.x; }
	float GetUnzoomedHeight() const { return m_size.y; }
	void SetWidth( float f ) { m_size.x = f; }
	void SetHeight( float f ) { m_size.y = f; }
	// Unzoomed size x base zoom x the current state's scale.
	float GetZoomedWidth() const { return m_size.x * m_baseScale.x * m_current.scale.x; }
	float GetZoomedHeight() const { return m_size.y * m_baseScale.y * m_current.scale.y; }

	void SetBaseZoomX( float f ) { m_baseScale.x = f; }
	void SetBaseZoomY( float f ) { m_baseScale.y = f; }
	void SetBaseZoomZ( float f ) { m_baseScale.z = f; }
	float GetBaseZoomX() const { return m_baseScale.x; }
	void SetBaseRotationX( float f ) { m_baseRotation.x = f; }
	void SetBaseRotationY( float f ) { m_baseRotation.y = f; }
	void SetBaseRotationZ( float f ) { m_baseRotation.z = f; }
	float GetBaseAlpha() const { return m_fBaseAlpha; }

	// The secondary transform, applied only when drawing and never tweened.
	RageVector3 m_posOffset{ 0, 0, 0 };
	RageVector3 m_rotOffset{ 0, 0, 0 };
	RageVector3 m_zoomFactor{ 1, 1, 1 };
	float m_fSkewOffset = 0;
	float m_fPreRotationSkew = 0;

	float GetHorizAlign() const { return m_fHorizAlign; }
	float GetVertAlign() const { return m_fVertAlign; }
	void SetHorizAlignFraction( float f ) { m_fHorizAlign = f; }
	void SetVertAlignFraction( float f ) { m_fVertAlign = f; }
	void SetShadowLength( float f ) { m_fShadowLength = f; }
	float GetShadowLength() const { return m_fShadowLength; }
	bool IsAnimating() const { return m_bIsAnimating; }

	void SetVisible( bool b ) { m_bVisible = b; }
	bool GetVisible() const { return m_bVisible; }
	void SetHibernate( float f ) { m_fHibernateSecondsLeft = f; }
	float GetHibernate() const { return m_fHibernateSecondsLeft; }
	void SetDrawOrder( int i ) { m_iDrawOrder = i; }
	int GetDrawOrder() const { return m_iDrawOrder; }

	// Render states.
	void SetBlendMode( BlendMode mode ) { m_BlendMode = mode; }
	void SetBlendMode( const CStdString &s );
	void SetCullMode( const CStdString &s );
	void SetZTestMode( const CStdString &s );
	void SetUseZBuffer( bool b ) { SetZTestMode( b ? ZTEST_WRITE_ON_PASS : ZTEST_OFF ); SetZWrite( b ); }
	void SetZBias( float f ) { m_fZBias = f; }
	void SetClearZBuffer( bool b ) { m_bClearZBuffer = b; }
	void SetTextureWrapping( bool b ) { m_bTextureWrapping = b; }
	void SetTextureFiltering( bool b ) { m_bTextureFiltering = b; }
	bool GetTextureWrapping() const { return m_bTextureWrapping; }
	BlendMode GetBlendMode() const { return m_BlendMode; }
	ZTestMode GetZTestMode() const { return m_ZTestMode; }
	bool GetZWrite() const { return m_bZWrite; }
	CullMode GetCullMode() const { return m_CullMode; }
	int m_iPolygonMode = 0;
	float m_fLineWidth = 1;

	// Tweens.
	void BeginTweening( float fSeconds, TweenType tt = TWEEN_LINEAR, const CStdString &sExpression = CStdString() );
	void StopTweening() { m_Tweens.clear(); m_bTweenGroupsStale = true; }
	void Sleep( float fSeconds );
	void QueueCommand( const CStdString &sCommandName );
	void QueueMessage( const CStdString &sMessageName );
	void SetAllStatesX( float f );
	void SetAllStatesDiffuseColor( const RageColor &c );
	void CopyTweening( const Actor &from );
	// The curve of a tween type at p (0..1).
	static float GetTweenFraction( TweenType tt, float p, const CStdString &sExpression );

	// Effects.
	void StopEffect() { m_Effect = no_effect; }
	ActorEffect GetEffect() const { return m_Effect; }
	void SetEffectLua( const CStdString &sCommand );
	void SetEffectDiffuseBlink( float fPeriod = 1, const RageColor &c1 = RageColor( 0.5f, 0.5f, 0.5f, 1 ), const RageColor &c2 = RageColor( 1, 1, 1, 1 ) );
	void SetEffectDiffuseShift( float fPeriod = 1, const RageColor &c1 = RageColor( 0, 0, 0, 1 ), const RageColor &c2 = RageColor( 1, 1, 1, 1 ) );
	void SetEffectDiffuseRamp( float fPeriod = 1, const RageColor &c1 = RageColor( 0, 0, 0, 1 ), const RageColor &c2 = RageColor( 1, 1, 1, 1 ) );
	void SetEffectGlowBlink( float fPeriod = 1, const RageColor &c1 = RageColor( 1, 1, 1, 0.2f ), const RageColor &c2 = RageColor( 1, 1, 1, 0.8f ) );
	void SetEffectGlowShift( float fPeriod = 1, const RageColor &c1 = RageColor( 1, 1, 1, 0.2f ), const RageColor &c2 = RageColor( 1, 1, 1, 0.8f ) );
	void SetEffectGlowRamp( float fPeriod = 1, const RageColor &c1 = RageColor( 1, 1, 1, 0.2f ), const RageColor &c2 = RageColor( 1, 1, 1, 0.8f ) );
	void SetEffectRainbow( float fPeriod = 2 );
	void SetEffectWag( float fPeriod = 2, const RageVector3 &vMagnitude = RageVector3( 0, 0, 20 ) );
	void SetEffectFloorWag( float fPeriod = 2, const RageVector3 &vMagnitude = RageVector3( 0, 0, 20 ) );
	void SetEffectBounce( float fPeriod = 2, const RageVector3 &vMagnitude = RageVector3( 0, 0, 20 ) );
	void SetEffectBob( float fPeriod = 2, const RageVector3 &vMagnitude = RageVector3( 0, 0, 20 ) );
	void SetEffectPulse( float fPeriod = 2, float fMinZoom = 0.5f, float fMaxZoom = 1 );
	void SetEffectPulseRamp( float fPeriod = 2, float fMinZoom = 0.5f, float fMaxZoom = 1 );
	void SetEffectSpin( const RageVector3 &vMagnitude = RageVector3( 0, 0, 180 ) );
	void SetEffectVibrate( const RageVector3 &vMagnitude = RageVector3( 10, 10, 10 ) );
	void SetEffectColor1( const RageColor &c ) { m_effectColor1 = c; }
	void SetEffectColor2( const RageColor &c ) { m_effectColor2 = c; }
	void SetEffectPeriod( float f ) { m_fEffectPeriod = f; }
	void SetEffectOffset( float f ) { m_fEffectOffset = f; }
	void SetEffectDelay( float f ) { m_fEffectDelay = f; }
	void SetEffectMagnitude( const RageVector3 &v ) { m_vEffectMagnitude = v; }
	void SetEffectClock( EffectClock c ) { m_EffectClock = c; }
	void SetEffectClock( const CStdString &s );
	EffectClock GetEffectClock() const { return m_EffectClock; }
	float GetEffectPeriod() const { return m_fEffectPeriod; }
	RageVector3 GetEffectMagnitude() const { return m_vEffectMagnitude; }
	float GetSecsIntoEffect() const { return m_fSecsIntoEffect; }
	float GetEffectDelta() const { return m_fEffectDelta; }

	// Commands and messages.
	void AddCommand( const CStdString &sName, const apActorCommands &cmds );
	bool HasCommand( const CStdString &sName ) const { return m_pRare && m_pRare->mapNameToCommands.count( sName ) != 0; }
	const apActorCommands &GetCommand( const CStdString &sName ) const;
	void SubscribeToMessage( const CStdString &sMessageName );
	void SubscribeToMessage( Message m ) { SubscribeToMessage( MessageToString( m ) ); }
	void UnsubscribeAll();
	// The seconds the commands take, run on a plain actor.
	static float GetCommandsLengthSeconds( const apActorCommands &cmds );
	static float GetCommandLength( const apActorCommands &cmds ) { return GetCommandsLengthSeconds( cmds ); }

	// Shader programs.
	void LoadShader( const CStdString &sVertexPath, const CStdString &sFragmentPath );
	void ClearShader();
	RageShaderProgram *GetShaderProgram() const { return m_pShader; }

	// Actor files.
	virtual void LoadFromNode( const CStdString &sDir, const XmlNode *pNode );
	const CStdString &GetTypeName() const;
	const CStdString &GetXMLDir() const;

	// The process-wide clocks of the effects.
	static void SetMusicTime( float fSeconds, float fBeat );
	static void SetCabinetLightLevel( int iLight, float fLevel );
	static float GetMusicSeconds();
	static float GetMusicBeat();
	static float GetCabinetLightLevel( int iLight );
	// Program time for what animates by the wall clock (rainbow text, tile
	// layers); RageTimer::GetSecondsSinceStart(false) unless a test or tool
	// plugs in its own. Null restores the default.
	typedef float (*ProgramTimeFn)();
	static void SetProgramTimeFn( ProgramTimeFn pfn );
	static float GetProgramTime();

	// Lua numbers made into ints: saturating, NaN giving 0.
	static int LuaNumberToInt( double f );
	// Called by every actor's destructor, for what points at actors without
	// owning them (proxies); null by default.
	typedef void (*DestroyedFn)( Actor *pActor );
	static void SetDestroyedFn( DestroyedFn pfn );

protected:
	// Runs the function on the stack's top with self and parent, protected:
	// an error is reported once per command and the caller goes on.
	void CallCommandFunction( lua_State *L, Actor *pParent );
	// A warning logged and shown once per actor and text.
	void WarnOnce( const CStdString &sText, const CStdString &sDialogID );

	// Read by every draw: next to the secondary transform above.
	RageVector3 m_baseRotation{ 0, 0, 0 };
	RageVector3 m_baseScale{ 1, 1, 1 };
	float m_fBaseAlpha = 1;
	RageShaderProgram *m_pShader = nullptr;
	float m_fHorizAlign = 0.5f, m_fVertAlign = 0.5f;
	bool m_bTextureFiltering = true;
	RageVector2 m_size{ 1, 1 };

private:
	// The render states, read by the draws of what sets them (texts,
	// sprites): next to the base transform.
	float m_fShadowLength = 0;
	int m_iDrawOrder = 0;
	BlendMode m_BlendMode = BLEND_NORMAL;
	bool m_bClearZBuffer = false;
	bool m_bZWrite = false;
	ZTestMode m_ZTestMode = ZTEST_OFF;
	float m_fZBias = 0;
	CullMode m_CullMode = CULL_NONE;

protected:
	CStdString m_sName;
	// Any change to a frame's child list, and an actor's end: what a walk
	// that remembers a tree's order checks before reading its actors.
	static void NoteTreeChanged();
	// For derived classes that override PrefetchDrawData.
	void SetHasDrawData() { m_iReadAhead |= READ_AHEAD_DRAW_DATA; }
	// The lines holding 64 bytes from an address.
	static void Prefetch64Bytes( uintptr_t iAddress )
	{
		__builtin_prefetch( reinterpret_cast<const void *>( iAddress ) );
		__builtin_prefetch( reinterpret_cast<const void *>( iAddress + 63 ) );
	}
	// The lines holding the first of an array's elements, at most 256
	// bytes of them: the part of a list a visit reads first.
	template<class T, class Allocator>
	static void PrefetchArrayFront( const std::vector<T, Allocator> &v )
	{
		if( v.empty() )
			return;
		const uintptr_t iStart = uintptr_t( v.data() ) & ~uintptr_t( 63 );
		const uintptr_t iEnd = uintptr_t( v.data() ) + std::min<size_t>( v.size() * sizeof( T ), 256 );
		for( uintptr_t i = iStart; i < iEnd; i += 64 )
			__builtin_prefetch( reinterpret_cast<const void *>( i ) );
	}

private:
	// Members that most actors never set: made on first use.
	struct Rare
	{
		CStdString sTypeName;
		CStdString sXMLDir;
		CStdString sEffectCommand;
		std::map<CStdString, apActorCommands> mapNameToCommands;
		std::vector<CStdString> vsSubscribedTo;
		// Texts already warned about.
		std::set<CStdString> setWarned;
	};
	Rare &GetRare();
	void UpdateTweening( float fDeltaTime );
	void UpdateEffectClock( float fDeltaTime );
	// Lays the effect over a copy of the current state.
	void ApplyEffect( TweenState &ts );
	void ScaleTo( const RectF &r, bool bCover );
	void SetEffectColorBlend( ActorEffect e, float fPeriod, const RageColor &c1, const RageColor &c2 );

	// The state the front tween started from, made when a tween first
	// starts: it means nothing while no tween runs, and most actors never
	// tween, so it stays out of the actor's own (cache-hot) memory.
	TweenState &StartState();

	float m_fEffectOffset = 0;
	// The drawn state of an actor with an effect or a base alpha, reused
	// every frame; made on the first such draw.
	std::unique_ptr<TweenState> m_pDrawnState;
	std::unique_ptr<TweenState> m_pStart;

	RageColor m_effectColor1{ 1, 1, 1, 1 };
	RageColor m_effectColor2{ 1, 1, 1, 1 };
	RageVector3 m_vEffectMagnitude{ 0, 0, 10 };
	std::unique_ptr<Rare> m_pRare;
};

#endif

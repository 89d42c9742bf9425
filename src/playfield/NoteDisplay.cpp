/*
 * Draws one column's taps, mines and holds with note skin actors that are shared through a
 * reference-counted cache. Load comes first: it reads the button's metrics and takes references to
 * the actors. A draw call then picks an actor by part and beat, sets its animation frame from the
 * song beat, writes the note's placement and colors into it and draws it at once, because the next
 * note may reuse the same actor. Holds add textured quad strips between a head and a tail and are
 * drawn in two passes, color and then glow.
 */
#include "core/global.h"
#include "playfield/NoteDisplay.h"
#include "actors/Actor.h"
#include "actors/ActorUtil.h"
#include "actors/Sprite.h"
#include "charts/Game.h"
#include "charts/TapNote.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "display/RageShaderProgram.h"
#include "display/RageTexture.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "playfield/ArrowEffects.h"
#include "themes/NoteSkinManager.h"
#include <cfloat>
#include <cmath>
#include <map>
#include <vector>

namespace
{
typedef PlayerOptions PO;

// Returns a reference into a table of strings built on first use. One past the count gives the
// empty string, while the count itself asserts: with 2 names, 3 is empty and 2 fails.
const CStdString &EnumString( const char *const *names, int iCount, int i, const char *szCount )
{
	static const CStdString sEmpty;
	static std::vector<CStdString> cache[3];
	if( i == iCount + 1 )
		return sEmpty;
	ASSERT_M( i < iCount, ssprintf( "Assertion 'x < %s' failed", szCount ) );
	// The hold and active tables can't be told apart by their count, so the first letter of their
	// first name picks the slot. A further table would need a slot and a test of its own.
	std::vector<CStdString> &v = cache[iCount == NUM_PARTS ? 0 : names[0][0] == 'h' ? 1 : 2];
	if( v.empty() )
		v.assign( names, names + iCount );
	return v[i];
}

// These names are the prefixes of the metric names that NoteMetricCache::Load builds, so their
// order must follow NotePart and their spelling the skins.
const char *const g_szParts[NUM_PARTS] = { "TapNote", "TapAddition", "TapMine", "HoldHead", "HoldTopCap", "HoldBody",
	"HoldBottomCap", "HoldTail" };
// Both tables below also form element names such as "roll tail inactive", so changing a word
// changes which skin files are looked up.
const char *const g_szHoldTypes[NUM_HOLD_TYPES] = { "hold", "roll" };
const char *const g_szActiveTypes[NUM_ACTIVE_TYPES] = { "active", "inactive" };

// The metric slot each hold piece reads: the pieces are shifted by one
// against their names, and skins are written for that.
NotePart MetricSlot( NotePart piece )
{
	// Top cap, body, bottom cap and tail form a ring: the body reads the bottom cap's metrics and
	// the tail wraps round to the top cap's. The other parts read their own slot.
	switch( piece )
	{
	case NotePart_HoldTopCap: return NotePart_HoldBody;
	case NotePart_HoldBody: return NotePart_HoldBottomCap;
	case NotePart_HoldBottomCap: return NotePart_HoldTail;
	case NotePart_HoldTail: return NotePart_HoldTopCap;
	default: return piece;
	}
}

// A column outside the array reads as 0, so the option counts as unset there.
float Col( const float a[PO::MAX_COLUMNS], int c ) { return c >= 0 && c < PO::MAX_COLUMNS ? a[c] : 0; }

// Brings x into the range from 0 up to n, for positive n. fmodf keeps the sign of x, so a negative
// x is first lifted by whole multiples of n: -0.25 with n = 1 gets 1 added and gives 0.75.
float Wrap( float x, float n )
{
	if( x < 0 )
		x += n * truncf( -x / n + 1 );
	return fmodf( x, n );
}

// ---- The shared actor cache --------------------------------------------------

struct NoteResourceKey
{
	// The skin is part of the key, so one path requested under two skins gives two separate
	// actors.
	CStdString sNoteSkin, sPath;
	bool operator<( const NoteResourceKey &o ) const
	{
		// The skin decides the order and the path only breaks ties, which keeps the entries of one
		// skin together in the map.
		const int i = strcmp( sNoteSkin.c_str(), o.sNoteSkin.c_str() );
		if( i != 0 )
			return i < 0;
		return sPath < o.sPath;
	}
};

// Owns its actor: deleting the entry deletes the actor. The count is the number of MakeRefcounted
// calls not yet given back through DeleteNoteResource.
struct NoteActorResource
{
	NoteResourceKey key;
	int iRefCount = 0;
	Actor *m_pActor = nullptr;
	~NoteActorResource() { delete m_pActor; }
};

// The map is built on the first call, so it does not depend on the order in which static objects
// are set up.
std::map<NoteResourceKey, NoteActorResource *> &Resources()
{
	static std::map<NoteResourceKey, NoteActorResource *> m;
	return m;
}

// Loads the actor on the first request for a key and hands out the same pointer afterwards. Each
// call adds one reference, which the caller returns with DeleteNoteResource. bSprite matters only
// on that first request; later ones get whatever was made then.
Actor *MakeRefcounted( const NoteResourceKey &key, bool bSprite )
{
	// For a new key operator[] inserts a null entry, and the reference lets the new resource be
	// stored straight into it.
	NoteActorResource *&pRes = Resources()[key];
	if( pRes == nullptr )
	{
		pRes = new NoteActorResource;
		pRes->key = key;
		// The strip code casts its pieces to Sprite, so those must be made as one. For the rest
		// ActorUtil picks the actor type from the file.
		if( bSprite )
		{
			Sprite *pSprite = new Sprite;
			pSprite->Load( RageTextureID( key.sPath ) );
			pRes->m_pActor = pSprite;
		}
		else
			pRes->m_pActor = ActorUtil::MakeActor( RageTextureID( key.sPath ) );
		ASSERT( pRes->m_pActor );
	}
	++pRes->iRefCount;
	return pRes->m_pActor;
}

// Callers keep the actor pointer but not its key, hence the search through the whole map. Null is
// ignored, which covers unfilled color slots; a pointer that is not in the cache asserts.
void DeleteNoteResource( Actor *pActor )
{
	if( pActor == nullptr )
		return;
	auto &m = Resources();
	auto it = m.begin();
	for( ; it != m.end(); ++it )
		if( it->second->m_pActor == pActor )
			break;
	ASSERT( it != m.end() );
	NoteActorResource *pRes = it->second;
	ASSERT_M( pRes->iRefCount > 0, ssprintf( "%i", pRes->iRefCount ) );
	if( --pRes->iRefCount == 0 )
	{
		// The entry leaves the map together with the resource, or Update would walk into a deleted
		// actor.
		m.erase( it );
		delete pRes;
	}
}

// The skew goes into one of two actor properties, chosen by NoteSkewType, and the other is zeroed.
// Without the zero a shared actor could carry an old skew and apply both.
void ApplySkew( const PlayerState *ps, Actor &a, float fSkew )
{
	const bool bTween = ps->m_CurrentPlayerOptions.m_fEffects[PO::NoteSkewType] != 0;
	a.m_fPreRotationSkew = bTween ? 0 : fSkew;
	a.SetSkewX( bTween ? fSkew : 0 );
}

// Pairs with ClearLighting, which must get the same flag after the draw. With false both leave the
// display alone.
void SetLighting( bool bOn )
{
	if( !bOn )
		return;
	DISPLAY->SetLighting( true );
	DISPLAY->SetLightDirectional( 0, RageColor( 1, 1, 1, 1 ), RageColor( 1, 1, 1, 1 ), RageColor( 1, 1, 1, 1 ),
		RageVector3( 1, 0, 1 ) );
}
void ClearLighting( bool bOn )
{
	if( !bOn )
		return;
	DISPLAY->SetLightOff( 0 );
	DISPLAY->SetLighting( false );
}

// Every state is written in both its on and off form, so nothing from the column drawn before
// carries over. A WireframeWidth of 0 gives a line width of 1.
void SetColumnRenderStates( const PO &po, int iCol )
{
	DISPLAY->SetPolygonMode( Col( po.m_fColumnFlags[PO::Wireframe], iCol ) != 0 ? POLYGON_LINE : POLYGON_FILL );
	DISPLAY->SetLineWidth( Col( po.m_fColumns[PO::WireframeWidth], iCol ) + 1 );
	DISPLAY->SetTextureFiltering( Col( po.m_fColumnFlags[PO::TextureFilterOff], iCol ) == 0 );
}

// False for a column beyond the list as well as for an empty gradient; callers then fall back to
// the separate red, green and blue options.
bool HasGradient( const std::vector<PO::Gradient> &v, int iCol )
{
	return iCol >= 0 && iCol < (int) v.size() && !v[iCol].vColors.empty();
}

// Diffuse and glow of a note actor (taps, heads, tails), fScale the
// brightness or the hold's grey.
void NoteColors( const PlayerState *ps, int iCol, float fYOffset, float fRev, float fAlpha, float fGlow, float fScale,
	RageColor &diffuse, RageColor &glow )
{
	const PO &po = ps->m_CurrentPlayerOptions;
	// A gradient replaces the channel colors and is not dimmed by fScale; only its alpha is
	// multiplied. Without one, red 1 at fScale 0.5 becomes 0.5 and alpha stays fAlpha.
	if( HasGradient( po.m_ArrowGradient, iCol ) )
	{
		diffuse = ArrowGradientColor( ps, iCol, fYOffset, fRev );
		diffuse.a *= fAlpha;
	}
	else
		diffuse = RageColor( NoteColorRed( ps, iCol, fYOffset, fRev ) * fScale, NoteColorGreen( ps, iCol, fYOffset, fRev ) * fScale,
			NoteColorBlue( ps, iCol, fYOffset, fRev ) * fScale, fAlpha );
	// Three zero channels mean that no glow color was set, so the glow turns white rather than
	// black, and fScale does not dim that white.
	const float gr = NoteStealthGlowRed( ps, iCol ), gg = NoteStealthGlowGreen( ps, iCol ), gb = NoteStealthGlowBlue( ps, iCol );
	if( HasGradient( po.m_StealthGradient, iCol ) )
	{
		glow = StealthGradientColor( ps, iCol, fYOffset, fRev );
		glow.a *= fGlow;
	}
	else if( gr == 0 && gg == 0 && gb == 0 )
		glow = RageColor( 1, 1, 1, fGlow );
	else
		glow = RageColor( gr * fScale, gg * fScale, gb * fScale, fGlow );
}

// The theme's note shader, when valid, with this note's uniforms.
RageShaderProgram *NoteShader( void *p, const PlayerState *ps, int iCol, bool bHold, float fBeat )
{
	// Uniforms are set only on a compiled shader. A null or uncompiled one is returned as it came,
	// so callers have to test it again before setting uniforms of their own. The cast is
	// unchecked: p must point to a RageShaderProgram.
	RageShaderProgram *pShader = (RageShaderProgram *) p;
	if( pShader == nullptr || !pShader->IsCompiled() )
		return pShader;
	pShader->SetUniform1i( "iCol", iCol );
	pShader->SetUniform1i( "iPlayfield", ps->m_mp );
	pShader->SetUniform1i( "isReceptor", 0 );
	pShader->SetUniform1i( "isHold", bHold ? 1 : 0 );
	pShader->SetUniform1f( "fNoteBeat", fBeat );
	return pShader;
}

// A shared actor may still hold the shader of an earlier note, so having no shader now means
// clearing that one.
void SetActorShader( Actor &a, RageShaderProgram *pShader )
{
	if( pShader )
		a.SetShaderProgram( pShader );
	else if( a.GetShaderProgram() )
		a.ClearShader();
}

// For a nonzero option, up to 1 culls back faces, above 1 up to 2 front faces, and above 2
// nothing: 1.5 gives CULL_FRONT.
void ApplyArrowCull( const PO &po, Actor &a )
{
	const float f = po.m_fEffects[PO::ArrowCull];
	if( f == 0 )
		return;
	a.SetCullMode( f > 2 ? CULL_NONE : f > 1 ? CULL_FRONT : CULL_BACK );
}

// A strip row takes two vertices, so one batch holds 256 rows. The number must stay even, since
// rows are written in pairs and the flush test leaves room for exactly one more.
const int NUM_HOLD_VERTS = 512;
} // namespace

const CStdString &NotePartToString( NotePart p ) { return EnumString( g_szParts, NUM_PARTS, p, "NUM_PARTS" ); }
const CStdString &HoldTypeToString( HoldType t ) { return EnumString( g_szHoldTypes, NUM_HOLD_TYPES, t, "NUM_HOLD_TYPES" ); }
const CStdString &ActiveTypeToString( ActiveType t )
{
	return EnumString( g_szActiveTypes, NUM_ACTIVE_TYPES, t, "NUM_ACTIVE_TYPES" );
}

// ---- NoteColorActor ------------------------------------------------------------

NoteColorActor::NoteColorActor()
{
	// Load fills one slot or eight, and the destructor walks them all, so the unused ones have to
	// be null.
	for( Actor *&p: m_p )
		p = nullptr;
}

// Gives back one reference per filled slot. The actor itself lives on while another column still
// holds it.
NoteColorActor::~NoteColorActor()
{
	for( Actor *&p: m_p )
	{
		DeleteNoteResource( p );
		p = nullptr;
	}
	m_bIsNoteColor = false;
}

// With note coloring, loads eight actors, one per note type, whose element names end in the type's
// name; otherwise a single actor in slot 0. The skin wanted must be current in NOTESKIN.
void NoteColorActor::Load( bool bIsNoteColor, const CStdString &sButton, const CStdString &sElement, bool bSprite )
{
	m_bIsNoteColor = bIsNoteColor;
	const int iNum = bIsNoteColor ? 8 : 1;
	for( int i = 0; i < iNum; ++i )
	{
		const CStdString sName = bIsNoteColor ? sElement + " " + NoteTypeToString( (NoteType) i ) : sElement;
		// The key uses the resolved path, not the button, so two columns whose elements resolve to
		// the same file share an actor.
		NoteResourceKey key{ NOTESKIN->GetCurrentNoteSkin(), NOTESKIN->GetPath( sButton, sName ) };
		m_p[i] = MakeRefcounted( key, bSprite );
	}
}

Actor *NoteColorActor::Get( float fNoteBeat ) const
{
	if( !m_bIsNoteColor )
		return m_p[0];
	const int nt = BeatToNoteType( fNoteBeat );
	// A note type outside 0 to 7 falls back to the last slot, which keeps the index inside what
	// Load filled.
	return m_p[nt >= 0 && nt <= 7 ? nt : 7];
}

// ---- Metrics -------------------------------------------------------------------

void NoteMetricCache::Load( const CStdString &sButton )
{
	// Copies the button's metrics into plain fields, so drawing needs no skin lookups. The values
	// belong to the skin that is current during this call.
	m_bDrawHoldHeadForTapsOnSameRow = NOTESKIN->GetMetricB( sButton, "DrawHoldHeadForTapsOnSameRow" );
	for( int p = 0; p < NUM_PARTS; ++p )
	{
		// Slots are filled here under the parts' own names. The shift between hold pieces is
		// applied when reading, through MetricSlot, and must not be repeated here.
		const CStdString &s = NotePartToString( (NotePart) p );
		m_fAnimationLengthInBeats[p] = NOTESKIN->GetMetricF( sButton, s + "AnimationLengthInBeats" );
		m_bAnimationIsVivid[p] = NOTESKIN->GetMetricB( sButton, s + "AnimationIsVivid" );
		m_bAnimationIsNoteColor[p] = NOTESKIN->GetMetricB( sButton, s + "AnimationIsNoteColor" );
	}
	m_bHoldHeadIsAboveWavyParts = NOTESKIN->GetMetricB( sButton, "HoldHeadIsAboveWavyParts" );
	m_bHoldTailIsAboveWavyParts = NOTESKIN->GetMetricB( sButton, "HoldTailIsAboveWavyParts" );
	m_iStartDrawingHoldBodyOffsetFromHead = NOTESKIN->GetMetricI( sButton, "StartDrawingHoldBodyOffsetFromHead" );
	m_iStopDrawingHoldBodyOffsetFromTail = NOTESKIN->GetMetricI( sButton, "StopDrawingHoldBodyOffsetFromTail" );
	m_fHoldNGGrayPercent = NOTESKIN->GetMetricF( sButton, "HoldNGGrayPercent" );
	m_bTapNoteUseLighting = NOTESKIN->GetMetricB( sButton, "TapNoteUseLighting" );
	m_bTapAdditionUseLighting = NOTESKIN->GetMetricB( sButton, "TapAdditionUseLighting" );
	m_bTapMineUseLighting = NOTESKIN->GetMetricB( sButton, "TapMineUseLighting" );
	m_bHoldHeadUseLighting = NOTESKIN->GetMetricB( sButton, "HoldHeadUseLighting" );
	m_bHoldTailUseLighting = NOTESKIN->GetMetricB( sButton, "HoldTailUseLighting" );
	m_bFlipHeadAndTailWhenReverse = NOTESKIN->GetMetricB( sButton, "FlipHeadAndTailWhenReverse" );
}

// ---- NoteDisplay -----------------------------------------------------------------

NoteDisplay::NoteDisplay(): m_pCache( new NoteMetricCache ) {}
// Only the metric cache is deleted by hand; the actor sets are members and release their
// references in their own destructors.
NoteDisplay::~NoteDisplay() { delete m_pCache; }

// Keeps the player state pointer, not a copy, so the state must outlive this object. Options are
// read through it at each draw, and changes show in the next frame.
void NoteDisplay::Load( int iColNum, const PlayerState *pPlayerState, float fYReverseOffsetPixels )
{
	m_pPlayerState = pPlayerState;
	m_fYReverseOffsetPixels = fYReverseOffsetPixels;
	m_fHoldWidthFactor = 1.0f;
	const CStdString sButton = GAMESTATE->GetCurrentGame()->ColumnToButtonName( iColNum, GAMESTATE->GetCurrentStyle() );
	// Must run before the actor sets load: its note color flags decide whether each takes one
	// actor or eight.
	m_pCache->Load( sButton );

	const bool *bColor = m_pCache->m_bAnimationIsNoteColor;
	m_TapNote.Load( bColor[NotePart_Tap], sButton, "tap note", false );
	m_TapAddition.Load( bColor[NotePart_Addition], sButton, "tap addition", false );
	m_TapMine.Load( bColor[NotePart_Mine], sButton, "tap mine", false );
	for( int h = 0; h < NUM_HOLD_TYPES; ++h )
		for( int a = 0; a < NUM_ACTIVE_TYPES; ++a )
		{
			// Hold type first, then active state; HoldPiece uses the same formula. With two active
			// states, type 1 in state 1 lands in slot 3.
			const int i = h * NUM_ACTIVE_TYPES + a;
			const CStdString sH = HoldTypeToString( (HoldType) h ), sA = ActiveTypeToString( (ActiveType) a );
			// The color flags go through MetricSlot like the animation metrics do. The caps and
			// the body ask for real sprites because the strip code needs their size and texture;
			// head and tail are drawn as ordinary actors.
			m_HoldHead[i].Load( bColor[MetricSlot( NotePart_HoldHead )], sButton, sH + " head " + sA, false );
			m_HoldTopCap[i].Load( bColor[MetricSlot( NotePart_HoldTopCap )], sButton, sH + " topcap " + sA, true );
			m_HoldBody[i].Load( bColor[MetricSlot( NotePart_HoldBody )], sButton, sH + " body " + sA, true );
			m_HoldBottomCap[i].Load( bColor[MetricSlot( NotePart_HoldBottomCap )], sButton, sH + " bottomcap " + sA, true );
			m_HoldTail[i].Load( bColor[MetricSlot( NotePart_HoldTail )], sButton, sH + " tail " + sA, false );
		}
}

// Advances the whole cache, not just this column's actors. One call per frame serves all columns,
// and a second would run the animations twice as fast.
void NoteDisplay::Update( float fDeltaTime )
{
	for( auto &it: Resources() )
		it.second->m_pActor->Update( fDeltaTime );
}

// Uses find, so asking about an unknown path gives 0 and does not add an entry.
int NoteDisplay::GetSharedRefCount( const CStdString &sNoteSkin, const CStdString &sPath )
{
	auto it = Resources().find( NoteResourceKey{ sNoteSkin, sPath } );
	return it == Resources().end() ? 0 : it->second->iRefCount;
}
int NoteDisplay::GetNumSharedActors() { return (int) Resources().size(); }

// Any part that is not named in the switch gives the tail.
const NoteColorActor &NoteDisplay::HoldPiece( NotePart piece, HoldType ht, ActiveType at ) const
{
	const int i = ht * NUM_ACTIVE_TYPES + at;
	switch( piece )
	{
	case NotePart_HoldHead: return m_HoldHead[i];
	case NotePart_HoldTopCap: return m_HoldTopCap[i];
	case NotePart_HoldBody: return m_HoldBody[i];
	case NotePart_HoldBottomCap: return m_HoldBottomCap[i];
	default: return m_HoldTail[i];
	}
}

Actor *NoteDisplay::GetHoldActor( NotePart piece, HoldType ht, ActiveType at, float fBeat )
{
	return GetActor( HoldPiece( piece, ht, at ), piece, fBeat );
}

// Picks the actor for the beat's color and sets its frame. The actor is shared, so the frame holds
// only until the next request for it: draw before fetching another.
Actor *NoteDisplay::GetActor( const NoteColorActor &nca, NotePart part, float fNoteBeat )
{
	Actor *p = nca.Get( fNoteBeat );
	const NotePart slot = MetricSlot( part );
	SetActiveFrame( fNoteBeat, *p, m_pCache->m_fAnimationLengthInBeats[slot], m_pCache->m_bAnimationIsVivid[slot] );
	return p;
}

// Sets the animation to a fraction p of its length, taken from the song beat over L beats. With L
// = 4 and song beat 1, p is 0.25. A vivid part adds a shift from the note's place in its beat, in
// steps of 1 / L: a note at beat 2.5 adds 0.5 and shows p = 0.75.
void NoteDisplay::SetActiveFrame( float fNoteBeat, Actor &actor, float L, bool bVivid )
{
	// The negated test catches NaN along with zero and negative lengths, all of which would spoil
	// the divisions below.
	if( !( L > 0 ) || !std::isfinite( L ) )
		L = 1;
	// Before beat 0 fmodf gives a negative fraction. Both branches bring it back into range: beat
	// -0.5 with L = 2 gives -0.25, which becomes 0.75.
	float p = fmodf( GAMESTATE->m_fSongBeat, L ) / L;
	if( !std::isfinite( p ) )
		p = 0;
	if( bVivid )
	{
		// Adding half an interval before truncating rounds the shift to the nearest step instead
		// of always down.
		const float fInterval = 1.f / L;
		const float f = fmodf( fNoteBeat, 1.0f );
		p += truncf( ( f - 0.25f / L + fInterval * 0.5f ) / fInterval ) * fInterval;
		p = Wrap( p, 1.0f );
	}
	else if( p < 0 )
		p += 1;
	actor.SetSecondsIntoAnimation( p * actor.GetAnimationLengthSeconds() );
}

// The tests run in order of priority: a mine stays a mine even if it is also flagged as an
// addition, and only a plain tap can take the look of a hold head. The lighting flag follows the
// part that is really drawn.
void NoteDisplay::DrawTap( int iCol, float fBeat, bool bOnSameRowAsHoldStart, bool bIsAddition, bool bIsMine,
	float fPercentFadeToFail, float fLife, float fReverseOffsetPixels )
{
	Actor *pActor;
	bool bLighting;
	if( bIsMine )
	{
		pActor = GetActor( m_TapMine, NotePart_Mine, fBeat );
		bLighting = m_pCache->m_bTapMineUseLighting;
	}
	else if( bIsAddition )
	{
		pActor = GetActor( m_TapAddition, NotePart_Addition, fBeat );
		bLighting = m_pCache->m_bTapAdditionUseLighting;
	}
	else if( bOnSameRowAsHoldStart && m_pCache->m_bDrawHoldHeadForTapsOnSameRow )
	{
		// The replacement is the inactive head of a hold, also when the row starts a roll.
		pActor = GetActor( HoldPiece( NotePart_HoldHead, hold, inactive ), NotePart_HoldHead, fBeat );
		bLighting = m_pCache->m_bHoldHeadUseLighting;
	}
	else
	{
		pActor = GetActor( m_TapNote, NotePart_Tap, fBeat );
		bLighting = m_pCache->m_bTapNoteUseLighting;
	}
	DrawActor( pActor, iCol, fBeat, fPercentFadeToFail, fLife, fReverseOffsetPixels, bLighting, bIsMine );
}

// Turns the beat into a scroll offset y and derives all placement and color from it. Y is the
// resulting position; the effect functions want y, not Y.
void NoteDisplay::DrawActor( Actor *pActor, int iCol, float fBeat, float fPercentFadeToFail, float fLife,
	float fReverseOffsetPixels, bool bUseLighting, bool bIsMine )
{
	const PlayerState *ps = m_pPlayerState;
	const PO &po = ps->m_CurrentPlayerOptions;
	const float fRev = m_fYReverseOffsetPixels;
	const float y = NoteScrollOffset( ps, iCol, fBeat );
	// The position uses the caller's reverse offset, while the alpha, glow and color functions get
	// the one stored by Load.
	const float Y = NotePositionY( ps, iCol, y, fReverseOffsetPixels, true );

	float fAlpha = NoteAlpha( ps, iCol, y, fPercentFadeToFail, fRev );
	float fGlow = NoteGlow( ps, iCol, y, fPercentFadeToFail, fRev );
	const float fMineAlpha = bIsMine ? MineAlpha( ps, iCol, y, fPercentFadeToFail, fRev ) : 1;
	const float fMineGlow = bIsMine ? MineGlow( ps, iCol, y, fPercentFadeToFail, fRev ) : 0;
	// Brightness falls with life but never to black through life alone: life 0 gives 0.2, life 0.5
	// gives 0.6 and life 1 gives 1, each times the passed fade.
	const float b = NotePassedFade( ps, fBeat ) * ( fLife * 0.8f + 0.2f );
	const float zoom = NoteZoom( ps, y, iCol );
	// Mines take their own alpha and glow only while a mine stealth option is set, for the field
	// or this column. Otherwise they fade like taps.
	if( bIsMine && ( po.m_fAppearances[PO::MineStealth] != 0 || Col( po.m_fColumns[PO::ColumnMineStealth], iCol ) != 0 ) )
	{
		fAlpha = fMineAlpha;
		fGlow = fMineGlow;
	}
	RageColor diffuse, glow;
	NoteColors( ps, iCol, y, fRev, fAlpha, fGlow, b, diffuse, glow );

	// The actor may just have been drawn for another note, so rotation, position, color, zoom and
	// skew are all written anew.
	pActor->SetRotationX( NoteRotationX( ps, iCol, y ) );
	pActor->SetRotationY( NoteRotationY( ps, iCol, y ) );
	pActor->SetRotationZ( NoteRotationZ( ps, iCol, fBeat ) );
	pActor->SetXY( NotePositionX( ps, iCol, y ), Y );
	pActor->SetZ( NotePositionZ( ps, iCol, y ) );
	pActor->SetDiffuse( diffuse );
	pActor->SetGlow( glow );
	pActor->SetZoomX( NoteZoomX( ps, y, iCol ) * zoom );
	pActor->SetZoomY( NoteZoomY( ps, y, iCol ) * zoom );
	pActor->SetZoomZ( NoteZoomZ( ps, y, iCol ) );
	ApplySkew( ps, *pActor, NoteSkew( ps, y, iCol ) );

	SetLighting( bUseLighting );
	SetColumnRenderStates( po, iCol );
	// Despite its name, the fYOffset uniform below gets the position Y and not the scroll offset
	// y.
	RageShaderProgram *pShader = NoteShader( ps->m_pArrowShader, ps, iCol, false, fBeat );
	if( pShader && pShader->IsCompiled() )
		pShader->SetUniform1f( "fYOffset", Y );
	SetActorShader( *pActor, pShader );
	ApplyArrowCull( po, *pActor );
	pActor->Draw();
	ClearLighting( bUseLighting );
}

// ---- Holds -----------------------------------------------------------------------

float NoteDisplay::SpiralEndBeat( const TapNote &tn, int iRow ) const
{
	// Moves the hold's end away by LongHolds times the distance from the song beat to that end. A
	// hold from beat 4 to 8 with LongHolds 0.5 ends at beat 10 when the song is at 4, and at its
	// true end, 8, when the song gets there.
	const float fLength = float( tn.iDuration );
	const float fLongHolds = m_pPlayerState->m_CurrentPlayerOptions.m_fEffects[PO::LongHolds];
	// A hold of length 0 ends at its start; a huge level or a NaN must not
	// reach the conversion below.
	if( fLength <= 0 )
		return iRow / float( ROWS_PER_BEAT );
	const double fAhead = ( ( iRow + fLength ) / ROWS_PER_BEAT - GAMESTATE->m_fSongBeat ) / ( fLength / ROWS_PER_BEAT );
	double fRows = ( fAhead * fLongHolds + 1 ) * fLength + iRow;
	// NaN becomes row 0 and an infinity the nearest row limit, before the clamp and the cut to a
	// whole row.
	if( !std::isfinite( fRows ) )
		fRows = std::isnan( fRows ) ? 0 : fRows > 0 ? double( MAX_NOTE_ROW ) : -double( MAX_NOTE_ROW );
	fRows = std::max( -double( MAX_NOTE_ROW ), std::min( double( MAX_NOTE_ROW ), fRows ) );
	return float( trunc( fRows ) ) / ROWS_PER_BEAT;
}

// Draws the color pass and then calls itself once with bDrawGlowOnly for the glow. In each pass
// the metrics decide whether head and tail go under or over the strips.
void NoteDisplay::DrawHold( const TapNote &tn, int iCol, int iRow, bool bIsBeingHeld, bool bIsActive,
	const HoldNoteResult &Result, float fPercentFadeToFail, bool bDrawGlowOnly, float fReverseOffsetPixels,
	float fYStartOffset, float fYEndOffset )
{
	const PlayerState *ps = m_pPlayerState;
	const PO &po = ps->m_CurrentPlayerOptions;
	const bool bSpiral = po.m_fEffects[PO::SpiralHolds] != 0;
	const int iEndRow = iRow + tn.iDuration;
	const bool bReverse = po.GetReversePercentForColumn( iCol ) > 0.5f;
	// A partly held hold starts at the last row held: row 100 held up to 150 starts at 150. For a
	// hold not yet held the maximum keeps iRow.
	const float fStartBeat = std::max( tn.HoldResult.iLastHeldRow, iRow ) / float( ROWS_PER_BEAT );

	float fStartPeak = FLT_MAX;
	// An active hold skips the offset call below, so these defaults stand and it counts as past
	// the peak.
	bool bStartPastPeak = true;
	const float fStartOffset = bIsActive ? 0 : NoteScrollOffset( ps, iCol, fStartBeat, fStartPeak, bStartPastPeak, false );
	const float fStartY = NotePositionY( ps, iCol, fStartOffset, fReverseOffsetPixels, true );
	float fEndPeak = FLT_MAX;
	bool bEndPastPeak = true;
	// LongHolds 0 leaves the end where it is and 1 doubles its distance.
	float fEndOffset = NoteScrollOffset( ps, iCol, iEndRow / float( ROWS_PER_BEAT ), fEndPeak, bEndPastPeak, false ) *
		( po.m_fEffects[PO::LongHolds] + 1 );
	// If the start has passed the peak of the scroll path and the end has not, the hold is cut at
	// the peak. This overrides the stretched offset from above.
	if( bStartPastPeak && !bEndPastPeak )
		fEndOffset = fEndPeak;
	// HoldTiny 1 halves the width. Both strip functions read this member, so it must be set before
	// they run.
	m_fHoldWidthFactor = 1 - 0.5f * Col( po.m_fColumns[PO::HoldTiny], iCol );
	const float fEndY = NotePositionY( ps, iCol, fEndOffset, fReverseOffsetPixels, true );
	// In reverse the start lies at the larger Y. Swapping the ends lets the strips walk in rising
	// Y either way.
	const float fYTop = bReverse ? fEndY : fStartY, fYBottom = bReverse ? fStartY : fEndY;

	const bool bDepth = NoteFieldNeedsDepth( ps );
	const float fGranulate = po.m_fAppearances[PO::Granulate];
	// Fields that need depth get steps four times as fine: 4 units instead of 16 by default.
	// Granulate 2 gives 2 or 8. Values up to 0.01 use the default, which keeps the step above
	// zero.
	const float fStep = ( fGranulate > 0.01f ? fGranulate : 4.0f ) * ( bDepth ? 1 : 4 );
	const float fLife = Result.fLife;
	// Fades from full color at life 1 to the skin's grey at life 0: grey 0.25 at life 0.5 gives
	// 0.625.
	const float fColorScale = ( 1 - fLife ) * m_pCache->m_fHoldNGGrayPercent + fLife;
	const bool bFlip = bReverse && m_pCache->m_bFlipHeadAndTailWhenReverse;
	// Without the flip metric the head piece stays at the top in reverse too, although the hold's
	// end is there.
	const float fHeadY = bFlip ? fYBottom : fYTop, fTailY = bFlip ? fYTop : fYBottom;

	auto head = [&] { DrawHoldHeadOrTail( false, tn, iCol, iRow, bIsBeingHeld, fHeadY, fPercentFadeToFail, fColorScale,
		bDrawGlowOnly, fYStartOffset, fYEndOffset, bSpiral, bIsActive ); };
	auto tail = [&] { DrawHoldHeadOrTail( true, tn, iCol, iRow, bIsBeingHeld, fTailY, fPercentFadeToFail, fColorScale,
		bDrawGlowOnly, fYStartOffset, fYEndOffset, bSpiral, bIsActive ); };
	if( !m_pCache->m_bHoldHeadIsAboveWavyParts )
		head();
	if( !m_pCache->m_bHoldTailIsAboveWavyParts )
		tail();

	// The strips go straight to the display and not through an actor, so texture mode and depth
	// state are set here by hand.
	if( bDrawGlowOnly )
		DISPLAY->SetTextureModeGlow();
	else
		DISPLAY->SetTextureModeModulate();
	DISPLAY->SetZTestMode( bDepth ? ZTEST_WRITE_ON_PASS : ZTEST_OFF );
	DISPLAY->SetZWrite( bDepth );
	SetColumnRenderStates( po, iCol );

	// A hold whose ends are not finite (e.g. a period of -1 upstream) has no
	// body to walk.
	const bool bFinite = std::isfinite( fYTop ) && std::isfinite( fYBottom );
	if( bFinite && !bSpiral )
	{
		// A straight hold shows one cap: the bottom cap, drawn before the body, or, when flipped,
		// the top cap, drawn after it.
		if( !bFlip )
			DrawHoldStrip( NotePart_HoldBottomCap, tn, iCol, iRow, bIsBeingHeld, fYTop, fYBottom, fStep, fPercentFadeToFail,
				fColorScale, bDrawGlowOnly, fYStartOffset, fYEndOffset );
		DrawHoldStrip( NotePart_HoldBody, tn, iCol, iRow, bIsBeingHeld, fYTop, fYBottom, fStep, fPercentFadeToFail,
			fColorScale, bDrawGlowOnly, fYStartOffset, fYEndOffset );
		if( bFlip )
			DrawHoldStrip( NotePart_HoldTopCap, tn, iCol, iRow, bIsBeingHeld, fYTop, fYBottom, fStep, fPercentFadeToFail,
				fColorScale, bDrawGlowOnly, fYStartOffset, fYEndOffset );
	}
	else if( bFinite )
	{
		// A spiral hold in reverse without the flip gets no cap at all.
		if( !bFlip && !bReverse )
			DrawHoldStripSpiral( NotePart_HoldBottomCap, tn, iCol, iRow, bIsBeingHeld, fStep, fPercentFadeToFail,
				fColorScale, bDrawGlowOnly, fYStartOffset, fYEndOffset, bIsActive );
		DrawHoldStripSpiral( NotePart_HoldBody, tn, iCol, iRow, bIsBeingHeld, fStep, fPercentFadeToFail, fColorScale,
			bDrawGlowOnly, fYStartOffset, fYEndOffset, bIsActive );
		if( bFlip && bReverse )
			DrawHoldStripSpiral( NotePart_HoldTopCap, tn, iCol, iRow, bIsBeingHeld, fStep, fPercentFadeToFail,
				fColorScale, bDrawGlowOnly, fYStartOffset, fYEndOffset, bIsActive );
	}

	if( m_pCache->m_bHoldTailIsAboveWavyParts )
		tail();
	if( m_pCache->m_bHoldHeadIsAboveWavyParts )
		head();

	if( !bDrawGlowOnly )
		DrawHold( tn, iCol, iRow, bIsBeingHeld, bIsActive, Result, fPercentFadeToFail, true, fReverseOffsetPixels,
			fYStartOffset, fYEndOffset );
	// Undoes the wireframe and filter choices of SetColumnRenderStates, so they do not spread to
	// what is drawn next.
	DISPLAY->SetPolygonMode( POLYGON_FILL );
	DISPLAY->SetTextureFiltering( PREFSMAN->m_bDefaultTextureFiltering );
}

// Draws one end piece for one pass. A straight hold supplies Y and the scroll offset is worked
// back from it; a spiral hold gets its offset from a beat and derives Y from that.
void NoteDisplay::DrawHoldHeadOrTail( bool bTail, const TapNote &tn, int iCol, int iRow, bool bIsBeingHeld, float fY,
	float fPercentFadeToFail, float fColorScale, bool bGlow, float fDrawAfter, float fDrawBefore, bool bSpiral,
	bool bIsActive )
{
	const PlayerState *ps = m_pPlayerState;
	const PO &po = ps->m_CurrentPlayerOptions;
	const float fRev = m_fYReverseOffsetPixels;
	const HoldType ht = tn.subType == TapNote::hold_head_roll ? roll : hold;
	const ActiveType at = bIsBeingHeld ? active : inactive;
	const NotePart part = bTail ? NotePart_HoldTail : NotePart_HoldHead;
	// Both ends choose note color and frame by the start row, so head and tail match.
	Actor *pActor = GetActor( HoldPiece( part, ht, at ), part, iRow / float( ROWS_PER_BEAT ) );
	const float fBeat = bTail ? iRow / float( ROWS_PER_BEAT ) : std::max( tn.HoldResult.iLastHeldRow, iRow ) / float( ROWS_PER_BEAT );

	float y, Y = fY;
	if( !bSpiral )
	{
		// The inverse writes the offset back into its argument; the piece
		// stays at the given Y.
		float fYPos = Y;
		y = NoteScrollOffsetFromPositionY( ps, iCol, fYPos, fRev );
	}
	else
	{
		// The head of an active hold stays on the receptors, at offset 0, however far the song has
		// moved.
		if( bIsActive && !bTail )
			y = 0;
		else if( bTail )
			// The tail sits where the spiral body ends.
			y = NoteScrollOffset( ps, iCol, SpiralEndBeat( tn, iRow ) );
		else
			y = NoteScrollOffset( ps, iCol, fBeat );
		Y = NotePositionY( ps, iCol, y, fRev, true );
	}
	// Written as a negated range so that a NaN offset is skipped as well.
	if( !( fDrawAfter <= y && y <= fDrawBefore ) )
		return;

	const float zoom = NoteZoom( ps, y, iCol );
	pActor->SetZoomX( NoteZoomX( ps, y, iCol ) * zoom );
	pActor->SetZoomY( NoteZoomY( ps, y, iCol ) * zoom );
	pActor->SetZoomZ( NoteZoomZ( ps, y, iCol ) );
	ApplySkew( ps, *pActor, NoteSkew( ps, y, iCol ) );
	// The head takes its Y rotation from a point 16 further along the path, the tail from its own
	// place.
	pActor->SetRotationY( NoteRotationY( ps, iCol, bTail ? y : y + 16 ) );
	const bool bDizzy = HoldsUseDizzy( ps );
	// Holds turn on X and Z only if the options ask for it. The explicit 0 clears the turn that a
	// tap may have left on the shared actor.
	pActor->SetRotationX( bDizzy ? NoteRotationX( ps, iCol, y ) : 0 );
	pActor->SetRotationZ( bDizzy ? NoteRotationZ( ps, iCol, fBeat ) : 0 );
	pActor->SetXY( NotePositionX( ps, iCol, y ), Y );
	pActor->SetZ( NotePositionZ( ps, iCol, y ) );

	const float fAlpha = NoteAlpha( ps, iCol, y, fPercentFadeToFail, fRev );
	const float fGlow = NoteGlow( ps, iCol, y, fPercentFadeToFail, fRev );
	RageColor diffuse, glow;
	NoteColors( ps, iCol, y, fRev, fAlpha, fGlow, fColorScale, diffuse, glow );
	// Each pass blanks the other's color, so nothing is drawn twice.
	pActor->SetDiffuse( bGlow ? RageColor( 0, 0, 0, 0 ) : diffuse );
	pActor->SetGlow( bGlow ? glow : RageColor( 0, 0, 0, 0 ) );

	const bool bLighting = bTail ? m_pCache->m_bHoldTailUseLighting : m_pCache->m_bHoldHeadUseLighting;
	SetLighting( bLighting );
	SetColumnRenderStates( po, iCol );
	// End pieces report isHold 0 to the shader; only the strips report 1.
	SetActorShader( *pActor, NoteShader( ps->m_pArrowShader, ps, iCol, false, fBeat ) );
	ApplyArrowCull( po, *pActor );
	pActor->Draw();
	ClearLighting( bLighting );
}

// Binds the piece's texture and sets the states that Sprite drawing would otherwise handle. The
// cast relies on NoteDisplay::Load having asked for sprites for these pieces. bWrap lets the
// body's texture repeat along the hold.
Sprite *NoteDisplay::PrepareStripSprite( NotePart piece, const TapNote &tn, int iRow, bool bIsBeingHeld, bool bWrap )
{
	const PO &po = m_pPlayerState->m_CurrentPlayerOptions;
	const HoldType ht = tn.subType == TapNote::hold_head_roll ? roll : hold;
	Sprite *pSprite = (Sprite *) GetActor( HoldPiece( piece, ht, bIsBeingHeld ? active : inactive ), piece,
		iRow / float( ROWS_PER_BEAT ) );
	DISPLAY->ClearAllTextures();
	DISPLAY->SetTexture( 0, pSprite->GetTexture() ? pSprite->GetTexture()->GetTextureHandle() : 0 );
	DISPLAY->SetBlendMode( BLEND_NORMAL );
	const float fCull = po.m_fEffects[PO::HoldCull];
	// The order is the opposite of ApplyArrowCull: values up to 1 cull front faces here and higher
	// ones back faces.
	DISPLAY->SetCullMode( fCull > 1 ? CULL_BACK : fCull > 0 ? CULL_FRONT : CULL_NONE );
	DISPLAY->SetTextureWrapping( bWrap );
	return pSprite;
}

// Gives the one color that the current pass needs, by the same gradient and white glow rules as
// NoteColors. With HoldStealth set, alpha and glow come from the hold functions, so a strip can
// fade differently from its head and tail.
RageColor NoteDisplay::VertexColor( int iCol, float y, float fFade, float fColorScale, bool bGlow, bool bHoldStealth ) const
{
	const PlayerState *ps = m_pPlayerState;
	const PO &po = ps->m_CurrentPlayerOptions;
	const float fRev = m_fYReverseOffsetPixels;
	float a;
	if( bHoldStealth )
		a = bGlow ? HoldGlow( ps, iCol, y, fFade, fRev ) : HoldAlpha( ps, iCol, y, fFade, fRev );
	else
		a = bGlow ? NoteGlow( ps, iCol, y, fFade, fRev ) : NoteAlpha( ps, iCol, y, fFade, fRev );
	RageColor c;
	if( !bGlow )
	{
		if( HasGradient( po.m_ArrowGradient, iCol ) )
		{
			c = ArrowGradientColor( ps, iCol, y, fRev );
			c.a *= a;
		}
		else
			c = RageColor( NoteColorRed( ps, iCol, y, fRev ) * fColorScale, NoteColorGreen( ps, iCol, y, fRev ) * fColorScale,
				NoteColorBlue( ps, iCol, y, fRev ) * fColorScale, a );
		return c;
	}
	const float gr = NoteStealthGlowRed( ps, iCol ), gg = NoteStealthGlowGreen( ps, iCol ), gb = NoteStealthGlowBlue( ps, iCol );
	if( HasGradient( po.m_StealthGradient, iCol ) )
	{
		c = StealthGradientColor( ps, iCol, y, fRev );
		c.a *= a;
	}
	else if( gr == 0 && gg == 0 && gb == 0 )
		c = RageColor( 1, 1, 1, a );
	else
		c = RageColor( gr * fColorScale, gg * fColorScale, gb * fColorScale, a );
	return c;
}

// Draws the batch if at least one vertex is visible and there are two rows, the least that makes a
// quad. It empties the batch in either case, so a caller going on must write the last row again or
// leave a gap.
void NoteDisplay::Flush( RageColorVertex *v, int &iNum, bool &bVisible, Sprite *pSprite, int iCol, int iRow )
{
	if( bVisible && iNum >= 4 )
	{
		const PlayerState *ps = m_pPlayerState;
		RageShaderProgram *pShader = (RageShaderProgram *) ps->m_pHoldShader;
		if( pShader && pShader->IsCompiled() )
		{
			RageTexture *pTex = pSprite->GetTexture();
			if( pTex )
			{
				pShader->SetUniform2f( "imageSize", (float) pTex->GetImageWidth(), (float) pTex->GetImageHeight() );
				pShader->SetUniform2f( "textureSize", (float) pTex->GetTextureWidth(), (float) pTex->GetTextureHeight() );
			}
			NoteShader( pShader, ps, iCol, true, iRow / float( ROWS_PER_BEAT ) );
			DISPLAY->SetShader( pShader );
		}
		DISPLAY->DrawQuadStrip( v, iNum );
		DISPLAY->ClearShader();
	}
	iNum = 0;
	bVisible = false;
}

// Walks the piece in rising Y and writes a left and a right vertex per step. Each Y is turned back
// into a scroll offset, from which sideways position, depth, turn, zoom and color follow, so the
// strip bends with the effects.
void NoteDisplay::DrawHoldStrip( NotePart piece, const TapNote &tn, int iCol, int iRow, bool bIsBeingHeld, float fYTop,
	float fYBottom, float fStep, float fFade, float fColorScale, bool bGlow, float fDrawAfter, float fDrawBefore )
{
	const PlayerState *ps = m_pPlayerState;
	const PO &po = ps->m_CurrentPlayerOptions;
	const float fRev = m_fYReverseOffsetPixels;
	const bool bReverse = po.GetReversePercentForColumn( iCol ) > 0.5f;
	const bool bFlip = bReverse && m_pCache->m_bFlipHeadAndTailWhenReverse;
	Sprite *pSprite = PrepareStripSprite( piece, tn, iRow, bIsBeingHeld, piece == NotePart_HoldBody );
	const float W = pSprite->GetZoomedWidth(), H = pSprite->GetZoomedHeight();
	// The texture coordinate is divided by H, so an empty or NaN height ends the piece here.
	if( !( H > 0 ) )
		return;
	float c[8];
	pSprite->GetTextureCorners( c );
	const float fLeft = c[0], fTop = c[1], fRight = c[4], fBottom = c[3];

	const float fYNear = NotePositionY( ps, iCol, fDrawAfter, fRev, true );
	const float fYFar = NotePositionY( ps, iCol, fDrawBefore, fRev, true );
	// In reverse the far limit has the smaller Y, so the two swap to keep the first one on top.
	const float fLimitFirst = bReverse ? fYFar : fYNear, fLimitLast = bReverse ? fYNear : fYFar;
	const float fBodyTop = fYTop + m_pCache->m_iStartDrawingHoldBodyOffsetFromHead;
	const float fBodyBottom = fYBottom + m_pCache->m_iStopDrawingHoldBodyOffsetFromTail;

	float fFirst, fLast, fCapTop = 0;
	switch( piece )
	{
	// The bottom cap hangs one sprite height below the body and never starts above the hold's top.
	// With the body's bottom at 100, H 64 and the top at 120, it covers 120 to 164.
	case NotePart_HoldBottomCap:
		fCapTop = fBodyBottom;
		fFirst = std::max( std::max( fLimitFirst, fCapTop ), fYTop );
		fLast = std::min( fLimitLast, fCapTop + H );
		break;
	// The mirror case: the top cap ends where the body starts and is cut at the hold's bottom.
	case NotePart_HoldTopCap:
		fCapTop = fBodyTop - H;
		fFirst = std::max( fLimitFirst, fCapTop );
		fLast = std::min( std::min( fLimitLast, fBodyTop ), fYBottom );
		break;
	default:
		fFirst = std::max( fLimitFirst, fBodyTop );
		fLast = std::min( fLimitLast, fBodyBottom );
		break;
	}
	if( !std::isfinite( fFirst ) || !std::isfinite( fLast ) || !( fStep > 0 ) )
		return;

	const bool bHoldStealth = po.m_fAppearances[PO::HoldStealth] > 0;
	// The grey of a failing hold dims its color but not its glow.
	if( bGlow )
		fColorScale = 1.0f;
	// Blends between the path and a straight strip: 1 follows the effects at each row, 0 gives all
	// rows the head's x, z, turn and width.
	const float s = HoldStraightness( ps, iCol );
	float fYHeadPos = bReverse ? fYBottom : fYTop;
	const float yHead = NoteScrollOffsetFromPositionY( ps, iCol, fYHeadPos, fRev );
	const float xHead = NotePositionX( ps, iCol, yHead ), zHead = NotePositionZ( ps, iCol, yHead );
	const float rHead = NoteRotationY( ps, iCol, yHead );
	const float kHead = NoteZoomX( ps, yHead, iCol ) * NoteZoom( ps, yHead, iCol ) * m_fHoldWidthFactor;

	std::vector<RageColorVertex> buf( NUM_HOLD_VERTS );
	int iNum = 0;
	bool bVisible = false, bLast = false, bFirstRow = true;
	float fShift = 0, fPrevY = -FLT_MAX;
	for( float fY = fFirst; !bLast; fY += fStep )
	{
		// The last row lands exactly on fLast, not a step beyond. If fFirst is already there, a
		// single row results and Flush draws nothing.
		if( fY >= fLast )
		{
			fY = fLast;
			bLast = true;
		}
		// A step too small to move Y any more would never end.
		if( !( fY > fPrevY ) )
			break;
		fPrevY = fY;
		float fYPos = fY;
		const float y = NoteScrollOffsetFromPositionY( ps, iCol, fYPos, fRev );
		const float x = NotePositionX( ps, iCol, y ) * s + xHead * ( 1 - s );
		const float z = NotePositionZ( ps, iCol, y ) * s + zHead * ( 1 - s );
		const float r = ( NoteRotationY( ps, iCol, y ) * s + rHead * ( 1 - s ) ) * 3.1415927f / 180;
		const float k = NoteZoomX( ps, y, iCol ) * NoteZoom( ps, y, iCol ) * m_fHoldWidthFactor * s + kHead * ( 1 - s );
		const float half = k * W * 0.5f;
		// The edges lie half a width to each side, turned about Y: with r = 0 and a width of 64
		// they are at x - 32 and x + 32.
		const RageVector3 L( x - RageFastCos( r ) * half, fY, z - RageFastSin( r ) * half );
		const RageVector3 R( x + RageFastCos( r ) * half, fY, z + RageFastSin( r ) * half );

		float v;
		if( piece == NotePart_HoldBody )
		{
			// The texture is measured from the hold's end, so it stays put while the start is used
			// up; the flipped case has that end on top.
			const float d = bFlip ? fY - fBodyTop : fBodyBottom - fY;
			v = fBottom + ( fTop - fBottom ) * d / H;
			// A whole number is taken off, the same for all rows, which keeps the coordinates
			// small without moving the repeated texture. With corners 0 and 1, H 64 and d 160, v
			// is -1.5, the shift -2 and the result 0.5. A flush must not reset the shift, or
			// batches would not join.
			if( bFirstRow )
				fShift = floorf( v );
			v -= fShift;
		}
		else
			v = fTop + ( fBottom - fTop ) * ( fY - fCapTop ) / H;
		bFirstRow = false;

		const RageColor color = VertexColor( iCol, y, fFade, fColorScale, bGlow, bHoldStealth );
		if( color.a > 0 )
			bVisible = true;

		// The normal is the cross product of the row's width and a short piece of the path,
		// sampled an eighth of a step ahead. Its Y is negated, and a zero vector stays as it is
		// rather than being divided by 0.
		const float fNext = fStep * 0.125f;
		const RageVector3 A( R.x - L.x, R.y - L.y, R.z - L.z );
		const RageVector3 B( NotePositionX( ps, iCol, y + fNext ) - L.x, fNext, NotePositionZ( ps, iCol, y + fNext ) - L.z );
		RageVector3 n( A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x );
		const float fLen = sqrtf( n.x * n.x + n.y * n.y + n.z * n.z );
		if( fLen > 0 )
			n = RageVector3( n.x / fLen, -n.y / fLen, n.z / fLen );

		RageColorVertex &vl = buf[iNum++], &vr = buf[iNum++];
		vl.p = L; vr.p = R;
		vl.n = vr.n = n;
		vl.c = vr.c = PackedColor( color );
		vl.t = RageVector2( fLeft, v );
		vr.t = RageVector2( fRight, v );
		// True when the 512 vertices are full. On the last row the Flush after the loop does the
		// work instead.
		if( iNum > NUM_HOLD_VERTS - 2 && !bLast )
		{
			Flush( buf.data(), iNum, bVisible, pSprite, iCol, iRow );
			// The next batch starts with this row again.
			fY -= fStep;
			// The same Y comes round again, and without this reset the check for a stuck step
			// would end the strip.
			fPrevY = -FLT_MAX;
		}
	}
	Flush( buf.data(), iNum, bVisible, pSprite, iCol, iRow );
}

// Walks the hold by beat instead of by Y and places each row across the direction of the path, so
// the strip can curve. The texture, color and batch steps follow DrawHoldStrip.
void NoteDisplay::DrawHoldStripSpiral( NotePart piece, const TapNote &tn, int iCol, int iRow, bool bIsBeingHeld,
	float fStep, float fFade, float fColorScale, bool bGlow, float fDrawAfter, float fDrawBefore, bool bIsActive )
{
	const PlayerState *ps = m_pPlayerState;
	const PO &po = ps->m_CurrentPlayerOptions;
	const float fRev = m_fYReverseOffsetPixels;
	const bool bReverse = po.GetReversePercentForColumn( iCol ) > 0.5f;
	const bool bFlip = bReverse && m_pCache->m_bFlipHeadAndTailWhenReverse;
	const bool bBody = piece == NotePart_HoldBody;
	Sprite *pSprite = PrepareStripSprite( piece, tn, iRow, bIsBeingHeld, bBody );
	const float W = pSprite->GetZoomedWidth(), H = pSprite->GetZoomedHeight();
	if( !( H > 0 ) )
		return;
	float c[8];
	pSprite->GetTextureCorners( c );
	const float fLeft = c[0], fTop = c[1], fRight = c[4], fBottom = c[3];

	const float fSpeed = std::max( 1.f, po.m_fScrollSpeed );
	const float fStartBeat = std::max( tn.HoldResult.iLastHeldRow, iRow ) / float( ROWS_PER_BEAT );
	const float fEndBeat = SpiralEndBeat( tn, iRow );
	const bool bNegative = po.m_fEffects[PO::SpiralHolds] < 0;
	float fBegin, fEnd, fBeatStep;
	if( bBody )
	{
		fBegin = fStartBeat;
		fEnd = fEndBeat;
		// A step of 16 becomes half a beat, or an eighth with negative SpiralHolds.
		fBeatStep = fStep * ( bNegative ? 1 / 128.f : 1 / 32.f );
	}
	else
	{
		fBegin = fEndBeat;
		// The cap begins where the body ends and covers half a beat, shorter at higher speeds:
		// speed 2 gives 0.25.
		fEnd = fEndBeat + ( po.m_fScrollSpeed >= 1 ? 0.5f / po.m_fScrollSpeed : 0.5f );
		fBeatStep = fStep / 128.f;
	}
	if( !std::isfinite( fBegin ) || !std::isfinite( fEnd ) || !( fBeatStep > 0 ) )
		return;
	const float fStartLimit = NotePositionY( ps, iCol, NoteScrollOffset( ps, iCol, fStartBeat ), fRev, true ) +
		m_pCache->m_iStartDrawingHoldBodyOffsetFromHead;
	const float fEndLimit = NotePositionY( ps, iCol, NoteScrollOffset( ps, iCol, fEndBeat ), fRev, true ) +
		m_pCache->m_iStopDrawingHoldBodyOffsetFromTail;
	// A cap may run 100 units past the draw limit before it is cut.
	const float fLimitBefore = bBody ? fDrawBefore : fDrawBefore + 100;

	const bool bHoldStealth = po.m_fAppearances[PO::HoldStealth] > 0;
	if( bGlow )
		fColorScale = 1.0f;
	const float s = HoldStraightness( ps, iCol );
	const float yHead = bIsActive ? 0 : std::max( fDrawAfter, NoteScrollOffset( ps, iCol, fStartBeat ) );
	const float xHead = NotePositionX( ps, iCol, yHead ), zHead = NotePositionZ( ps, iCol, yHead );
	const float kHead = NoteZoomX( ps, yHead, iCol ) * NoteZoom( ps, yHead, iCol ) * m_fHoldWidthFactor;
	// Blends a row towards the head as DrawHoldStrip does; Y alone keeps following the path.
	auto place = [&]( float y, float &X, float &Y, float &Z, float &K ) {
		Y = NotePositionY( ps, iCol, y, fRev, true );
		X = NotePositionX( ps, iCol, y ) * s + xHead * ( 1 - s );
		Z = NotePositionZ( ps, iCol, y ) * s + zHead * ( 1 - s );
		K = NoteZoomX( ps, y, iCol ) * NoteZoom( ps, y, iCol ) * m_fHoldWidthFactor * s + kHead * ( 1 - s );
	};

	std::vector<RageColorVertex> buf( NUM_HOLD_VERTS );
	int iNum = 0;
	bool bVisible = false, bLast = false, bFirstRow = true;
	float fShift = 0, fPrevB = -FLT_MAX;
	for( float b = fBegin; !bLast; b += fBeatStep )
	{
		if( b >= fEnd )
		{
			b = fEnd;
			bLast = true;
		}
		if( !( b > fPrevB ) )
			break;
		fPrevB = b;
		float y = NoteScrollOffset( ps, iCol, b );
		// The row beyond the limit is still written, clamped below, so the strip reaches the edge
		// of the drawn range.
		if( y > fLimitBefore )
			bLast = true;
		// An active hold is cut at the receptors, others at the near draw limit.
		y = bIsActive ? std::max( y, 0.f ) : std::max( y, fDrawAfter );
		y = std::min( y, fDrawBefore );
		float X, Y, Z, K, Xn, Yn, Zn, Kn;
		place( y, X, Y, Z, K );
		// A second point just ahead gives the direction of the path. For a path straight down the
		// angle is 90 degrees, and the edges fall at X - half and X + half.
		place( y + fBeatStep, Xn, Yn, Zn, Kn );
		const float a = atan2f( Yn - Y, Xn - X );
		const float half = K * W * 0.5f;
		const RageVector3 L( X - sinf( a ) * half, Y + cosf( a ) * half, Z );
		const RageVector3 R( X + sinf( a ) * half, Y - cosf( a ) * half, Z );

		float v;
		if( bBody )
		{
			const bool bToEnd = !bReverse || bFlip;
			float d;
			// Negative SpiralHolds measures the texture in beats: at speed 1 it repeats every 4
			// beats. Otherwise the distance in Y counts, as for straight holds.
			if( bNegative )
				d = ( bToEnd ? fEnd - b : b - fBegin ) * H * 0.25f * fSpeed;
			else
				d = bToEnd ? fEndLimit - Y : Y - fStartLimit;
			v = fBottom + ( fTop - fBottom ) * d / H;
			if( bFirstRow )
				fShift = floorf( v );
			v -= fShift;
		}
		else
		{
			// Fits the cap's length above: at speed 2 its 0.25 beats give 0.25 * 2 * 2 = 1 height,
			// so the texture ends with the strip.
			const float d = ( b - fBegin ) * H * 2 * fSpeed;
			v = piece == NotePart_HoldBottomCap ? fTop + ( fBottom - fTop ) * d / H : fBottom + ( fTop - fBottom ) * d / H;
		}
		bFirstRow = false;
		// The top cap is also mirrored left to right.
		const bool bSwapU = piece == NotePart_HoldTopCap;

		const RageColor color = VertexColor( iCol, y, fFade, fColorScale, bGlow, bHoldStealth );
		if( color.a > 0 )
			bVisible = true;
		const RageVector3 A( R.x - L.x, R.y - L.y, R.z - L.z );
		const RageVector3 B( Xn - L.x, Yn - L.y, Zn - L.z );
		RageVector3 n( A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x );
		const float fLen = sqrtf( n.x * n.x + n.y * n.y + n.z * n.z );
		if( fLen > 0 )
			n = RageVector3( n.x / fLen, -n.y / fLen, n.z / fLen );

		RageColorVertex &vl = buf[iNum++], &vr = buf[iNum++];
		vl.p = L; vr.p = R;
		vl.n = vr.n = n;
		vl.c = vr.c = PackedColor( color );
		vl.t = RageVector2( bSwapU ? fRight : fLeft, v );
		vr.t = RageVector2( bSwapU ? fLeft : fRight, v );
		if( iNum > NUM_HOLD_VERTS - 2 && !bLast )
		{
			Flush( buf.data(), iNum, bVisible, pSprite, iCol, iRow );
			// Steps back one row, which the loop adds again, so the next batch begins with the row
			// that ended this one.
			b -= fBeatStep;
			fPrevB = -FLT_MAX;
		}
	}
	Flush( buf.data(), iNum, bVisible, pSprite, iCol, iRow );
}

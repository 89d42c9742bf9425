/*
 * Fills one background layer with actors and moves them on each update. LoadFromIni takes the
 * layer's type and numbers from an INI section, while LoadFromFile picks an effect by words found
 * in a picture's path; both begin with Init and leave behind children, a type and motion values.
 * UpdateInternal then works by type: it shifts texture coordinates for sprites, moves particles by
 * their stored velocities, or places tiles from the program time. Particle velocities are matched
 * to children by index, so both lists must grow together. Tiles get their positions in
 * UpdateTiles, not while loading.
 */
#include "core/global.h"
#include "files/RageFileHelpers.h"
#include "actors/BGAnimationLayer.h"
#include "actors/ActorUtil.h"
#include "actors/Sprite.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "display/RageTextureID.h"
#include "songs/Song.h"
#include "themes/LuaHelpers.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>

namespace
{
float ScreenW() { return ScreenDimensions::GetScreenWidth(); }
float ScreenH() { return ScreenDimensions::GetScreenHeight(); }

// The file-name path's cap: the screen in 32-unit cells.
int CellsWide() { return (int) ( ScreenW() / 32 + 2 ); }
int CellsHigh() { return (int) ( ScreenH() / 32 + 2 ); }

// The effect words of loose file names; the highest number found wins.
enum Effect
{
	EFFECT_CENTER,
	EFFECT_STRETCH_STILL,
	EFFECT_STRETCH_SCROLL_LEFT,
	EFFECT_STRETCH_SCROLL_RIGHT,
	EFFECT_STRETCH_SCROLL_UP,
	EFFECT_STRETCH_SCROLL_DOWN,
	EFFECT_STRETCH_WATER,
	EFFECT_STRETCH_BUBBLE,
	EFFECT_STRETCH_TWIST,
	EFFECT_STRETCH_SPIN,
	EFFECT_PARTICLES_SPIRAL_OUT,
	EFFECT_PARTICLES_SPIRAL_IN,
	EFFECT_PARTICLES_FLOAT_UP,
	EFFECT_PARTICLES_FLOAT_DOWN,
	EFFECT_PARTICLES_FLOAT_LEFT,
	EFFECT_PARTICLES_FLOAT_RIGHT,
	EFFECT_PARTICLES_BOUNCE,
	EFFECT_TILE_STILL,
	EFFECT_TILE_SCROLL_LEFT,
	EFFECT_TILE_SCROLL_RIGHT,
	EFFECT_TILE_SCROLL_UP,
	EFFECT_TILE_SCROLL_DOWN,
	EFFECT_TILE_FLIP_X,
	EFFECT_TILE_FLIP_Y,
	EFFECT_TILE_PULSE,
	NUM_EFFECTS
};
// The order must match the enum, since the index found here is cast to Effect. A missing word
// would leave a null pointer at the end, which the search in LoadFromFile would then use.
const char *const EFFECT_WORDS[NUM_EFFECTS] = {
	"center", "stretchstill", "stretchscrollleft", "stretchscrollright", "stretchscrollup", "stretchscrolldown",
	"stretchwater", "stretchbubble", "stretchtwist", "stretchspin",
	"particlesspiralout", "particlesspiralin", "particlesfloatup", "particlesfloatdown", "particlesfloatleft",
	"particlesfloatright", "particlesbounce",
	"tilestill", "tilescrollleft", "tilescrollright", "tilescrollup", "tilescrolldown", "tileflipx", "tileflipy", "tilepulse",
};

// Scaled to unit length; a zero vector stays zero.
RageVector3 Normalized( const RageVector3 &v )
{
	const float fLength = std::sqrt( v.x * v.x + v.y * v.y + v.z * v.z );
	// Written as a negated test so that a NaN length also ends here instead of spreading into the
	// velocity.
	if( !( fLength > 0 ) )
		return RageVector3( 0, 0, 0 );
	return RageVector3( v.x / fLength, v.y / fLength, v.z / fLength );
}

CStdString ImagePath( const CStdString &sDir, CStdString sFile )
{
	FixSlashes( sFile );
	CStdString sPath = sDir + sFile;
	SimplifyPath( sPath );
	return sPath;
}

RageTextureID StretchedId( const CStdString &sPath )
{
	RageTextureID id( sPath );
	id.bStretch = true;
	return id;
}

float GetFloat( const XmlNode *pNode, const char *szKey, float fDefault )
{
	// The by-value parameter doubles as the output: a missing key leaves the default in it.
	pNode->GetAttrValue( szKey, fDefault );
	return fDefault;
}
}

BGAnimationLayer::BGAnimationLayer( bool bGeneric ): m_bGeneric( bGeneric )
{
	// The layer owns its children, so the actors made with new in the loaders are handed over by
	// AddChild and need no delete elsewhere.
	m_bDeleteChildren = true;
}

BGAnimationLayer::~BGAnimationLayer() = default;

// Both loaders call this first, so loading again replaces the old children. Velocities are cleared
// along with them, because UpdateParticles pairs the two lists by index. The tile counts of -1
// make UpdateTiles return at once until a loader sets a grid.
void BGAnimationLayer::Init()
{
	DeleteAllChildren();
	m_fUpdateRate = 1;
	m_fFOV = -1;
	m_bOverrideLighting = false;
	m_bLighting = false;
	m_vParticleVelocity.clear();
	m_Type = TYPE_SPRITE;
	m_fTexCoordVelocityX = m_fTexCoordVelocityY = 0;
	m_bParticlesBounce = false;
	m_iNumTilesWide = m_iNumTilesHigh = -1;
	m_fTilesStartX = m_fTilesStartY = 0;
	m_fTilesSpacingX = m_fTilesSpacingY = -1;
	m_fTileVelocityX = m_fTileVelocityY = 0;
}

void BGAnimationLayer::Warn( const CStdString &sText )
{
	if( LOG )
		LOG->Warn( "%s", sText.c_str() );
}

// Measures the image by loading it into a temporary sprite. Both results are at least 1, even for
// an image without a size or a NaN, because the callers divide by them to count tiles and
// particles.
void BGAnimationLayer::GetImageSize( const RageTextureID &id, float &fWidthOut, float &fHeightOut )
{
	Sprite s;
	s.Load( id );
	fWidthOut = s.GetUnzoomedWidth();
	fHeightOut = s.GetUnzoomedHeight();
	if( !( fWidthOut >= 1 ) )
		fWidthOut = 1;
	if( !( fHeightOut >= 1 ) )
		fHeightOut = 1;
}

void BGAnimationLayer::SetRandomStates()
{
	for( Actor *p: m_SubActors )
	{
		// A child without states (an empty model) stays as it is.
		const int iStates = p->GetNumStates();
		if( iStates > 0 )
			p->SetState( g_RandomNumberGenerator( iStates ) );
	}
}

void BGAnimationLayer::LoadFromIni( const CStdString &sDirIn, const XmlNode *pNode )
{
	CStdString sDir = sDirIn;
	if( sDir.Right( 1 ) != "/" )
		sDir += "/";
	Init();
	CHECKPOINT_M( ssprintf( "BGAnimationLayer::LoadFromIni \"%s\" %s", sDir.c_str(), m_bGeneric ? "(generic) " : "" ).c_str() );

	CStdString sCond;
	// A false condition leaves the layer without children but still usable: Init has set the
	// sprite type, so updates find nothing to move.
	if( pNode->GetAttrValue( "Cond", sCond ) || pNode->GetAttrValue( "Condition", sCond ) )
		if( !LuaHelpers::RunExpressionB( sCond ) )
			return;

	bool bStretch = false, bForceStretch = false;
	CStdString sType = "sprite";
	pNode->GetAttrValue( "Type", sType );
	sType.MakeLower();
	if( sType == "sprite" )
		m_Type = TYPE_SPRITE;
	else if( sType == "particles" )
		m_Type = TYPE_PARTICLES;
	else if( sType == "tiles" )
		m_Type = TYPE_TILES;
	else
	{
		// Types may also be given as numbers. Text that is neither a known word nor a number gives
		// 0 from atoi and so becomes a plain sprite, as does a number outside 1 to 3.
		switch( atoi( sType.c_str() ) )
		{
		case 1: m_Type = TYPE_SPRITE; bForceStretch = true; break;
		case 2: m_Type = TYPE_PARTICLES; break;
		case 3: m_Type = TYPE_TILES; break;
		default: m_Type = TYPE_SPRITE; break;
		}
	}
	pNode->GetAttrValue( "Stretch", bStretch );
	// Type 1 stretches whatever "Stretch" says.
	bStretch = bStretch || bForceStretch;
	pNode->GetAttrValue( "FOV", m_fFOV );
	pNode->GetAttrValue( "TexCoordVelocityX", m_fTexCoordVelocityX );
	pNode->GetAttrValue( "TexCoordVelocityY", m_fTexCoordVelocityY );
	pNode->GetAttrValue( "DrawCond", m_sDrawCond );
	// Read after the shorter names into the same fields, so the "Stretch" spelling wins when a
	// section has both.
	pNode->GetAttrValue( "StretchTexCoordVelocityX", m_fTexCoordVelocityX );
	pNode->GetAttrValue( "StretchTexCoordVelocityY", m_fTexCoordVelocityY );
	const float fZoomMin = GetFloat( pNode, "ZoomMin", 1 ), fZoomMax = GetFloat( pNode, "ZoomMax", 1 );
	const float fVelXMin = GetFloat( pNode, "VelocityXMin", 10 ), fVelXMax = GetFloat( pNode, "VelocityXMax", 10 );
	const float fVelYMin = GetFloat( pNode, "VelocityYMin", 0 ), fVelYMax = GetFloat( pNode, "VelocityYMax", 0 );
	const float fVelZMin = GetFloat( pNode, "VelocityZMin", 0 ), fVelZMax = GetFloat( pNode, "VelocityZMax", 0 );
	const float fOverrideSpeed = GetFloat( pNode, "OverrideSpeed", 0 );
	int iNumParticles = 10;
	pNode->GetAttrValue( "NumParticles", iNumParticles );
	pNode->GetAttrValue( "ParticlesBounce", m_bParticlesBounce );
	pNode->GetAttrValue( "TilesStartX", m_fTilesStartX );
	pNode->GetAttrValue( "TilesStartY", m_fTilesStartY );
	pNode->GetAttrValue( "TilesSpacingX", m_fTilesSpacingX );
	pNode->GetAttrValue( "TilesSpacingY", m_fTilesSpacingY );
	pNode->GetAttrValue( "TileVelocityX", m_fTileVelocityX );
	pNode->GetAttrValue( "TileVelocityY", m_fTileVelocityY );
	CStdString sFile;
	pNode->GetAttrValue( "File", sFile );
	bool bStartOnRandomFrame = false;
	pNode->GetAttrValue( "StartOnRandomFrame", bStartOnRandomFrame );

	switch( m_Type )
	{
	case TYPE_SPRITE:
	{
		// The whole section goes to the general actor loader, so the child may be some other actor
		// than a Sprite. UpdateInternal allows for that with its cast.
		Actor *pActor = ActorUtil::LoadFromNode( sDir, pNode );
		AddChild( pActor );
		if( bStretch )
			pActor->StretchTo( RectF( 0, 0, ScreenW(), ScreenH() ) );
		// Comes after the stretch, so for a layer that isn't generic the screen centre is the
		// position that stays.
		if( !m_bGeneric )
			pActor->SetXY( ScreenW() / 2, ScreenH() / 2 );
		break;
	}
	case TYPE_PARTICLES:
	{
		const CStdString sPath = ImagePath( sDir, sFile );
		// Particles are pictures: a folder (or no file, which names the
		// layer's own folder) would load an animation per particle, each with
		// particles of its own.
		if( sFile.empty() || IsADirectory( sPath ) )
		{
			Warn( ssprintf( "%s: a particle layer needs an image file; no particles are made", sDir.c_str() ) );
			iNumParticles = 0;
		}
		// Limits how many actors a file can ask for. A negative count needs no test, since the
		// loop below then makes none.
		if( iNumParticles > MAX_PARTICLES )
		{
			Warn( ssprintf( "%s: NumParticles %d is more than %d; %d are made", sDir.c_str(), iNumParticles, MAX_PARTICLES, MAX_PARTICLES ) );
			iNumParticles = MAX_PARTICLES;
		}
		for( int i = 0; i < iNumParticles; ++i )
		{
			Actor *pActor = ActorUtil::MakeActor( RageTextureID( sPath ) );
			// Skips the velocity as well as the child, which keeps the indexes of both lists
			// equal.
			if( pActor == nullptr )
				continue;
			AddChild( pActor );
			const float fY = RandomFloat( 0, ScreenH() );
			const float fX = RandomFloat( 0, ScreenW() );
			pActor->SetXY( fX, fY );
			pActor->SetZoom( RandomFloat( fZoomMin, fZoomMax ) );
			RageVector3 v;
			v.x = RandomFloat( fVelXMin, fVelXMax );
			v.y = RandomFloat( fVelYMin, fVelYMax );
			v.z = RandomFloat( fVelZMin, fVelZMax );
			// Keeps the random direction but fixes the speed: a velocity of (3, 4, 0) has length
			// 5, so with OverrideSpeed 100 it becomes (60, 80, 0). A zero velocity stays zero, and
			// an OverrideSpeed of 0 leaves the random speed alone.
			if( fOverrideSpeed != 0 )
			{
				v = Normalized( v );
				v = RageVector3( v.x * fOverrideSpeed, v.y * fOverrideSpeed, v.z * fOverrideSpeed );
			}
			m_vParticleVelocity.push_back( v );
		}
		break;
	}
	case TYPE_TILES:
	{
		const RageTextureID id = StretchedId( ImagePath( sDir, sFile ) );
		float fWidth, fHeight;
		GetImageSize( id, fWidth, fHeight );
		// -1 is "the image's size"; other values not above 0 would make no grid.
		if( m_fTilesSpacingX != -1 && !( m_fTilesSpacingX > 0 ) )
			Warn( ssprintf( "%s: TilesSpacingX %g is not above 0; the image width is used", sDir.c_str(), m_fTilesSpacingX ) );
		if( m_fTilesSpacingY != -1 && !( m_fTilesSpacingY > 0 ) )
			Warn( ssprintf( "%s: TilesSpacingY %g is not above 0; the image height is used", sDir.c_str(), m_fTilesSpacingY ) );
		// From here on both spacings are above 0, which the divisions below and the wrapping in
		// UpdateTiles depend on. The warnings must come first, because these lines overwrite the
		// value they report.
		if( !( m_fTilesSpacingX > 0 ) )
			m_fTilesSpacingX = fWidth;
		if( !( m_fTilesSpacingY > 0 ) )
			m_fTilesSpacingY = fHeight;
		// In doubles: a tiny spacing gives more columns than an int holds.
		const double fWide = std::trunc( ScreenW() / (double) m_fTilesSpacingX ) + 2;
		const double fHigh = std::trunc( ScreenH() / (double) m_fTilesSpacingY ) + 2;
		if( fWide > MAX_TILES_WIDE || fHigh > MAX_TILES_HIGH )
			Warn( ssprintf( "%s: a tile grid of %g x %g is more than %d x %d; it is cut to that", sDir.c_str(), fWide, fHigh, MAX_TILES_WIDE, MAX_TILES_HIGH ) );
		// The limit is applied before the cast, as converting a double too large for an int is
		// undefined.
		m_iNumTilesWide = (int) std::min( fWide, (double) MAX_TILES_WIDE );
		m_iNumTilesHigh = (int) std::min( fHigh, (double) MAX_TILES_HIGH );
		for( int i = 0; i < m_iNumTilesWide * m_iNumTilesHigh; ++i )
		{
			Sprite *pSprite = new Sprite;
			AddChild( pSprite );
			pSprite->Load( id );
			pSprite->SetTextureWrapping( true );
			pSprite->SetZoom( RandomFloat( fZoomMin, fZoomMax ) );
		}
		break;
	}
	}

	// Has to follow the switch, because it sets the state of children that already exist.
	if( bStartOnRandomFrame )
		SetRandomStates();
}

// Chooses everything from words in the path, without an INI. The search ignores case and covers
// the whole path, so a word in a folder's name counts too. One effect word decides the layout, and
// the words tested at the end are added to it.
void BGAnimationLayer::LoadFromFile( const CStdString &sPath )
{
	Init();
	CStdString lc = sPath;
	lc.MakeLower();
	auto Has = [&lc]( const char *szWord ) { return lc.find( szWord ) != std::string::npos; };
	const RectF rScreen( 0, 0, ScreenW(), ScreenH() );

	// Here the picture comes from the current song or the theme instead of sPath. The return means
	// that effect words and the extra words at the end have no influence on it.
	if( Has( "usesongbg" ) )
	{
		Song *pSong = ActorUtil::GetCurrentSong();
		CStdString sSongBG;
		if( pSong && pSong->HasBackground() )
			sSongBG = pSong->GetBackgroundPath();
		else if( THEME )
			sSongBG = THEME->GetPath( EC_GRAPHICS, "Common", "fallback background" );
		Sprite *pSprite = new Sprite;
		pSprite->LoadBackground( RageTextureID( sSongBG ) );
		pSprite->StretchTo( rScreen );
		AddChild( pSprite );
		return;
	}

	Effect effect = EFFECT_CENTER;
	// Runs from the highest effect down, so a path with both "center" and "tilepulse" gives the
	// pulse. Without a match the picture is centred.
	for( int i = NUM_EFFECTS - 1; i >= 0; --i )
		if( Has( EFFECT_WORDS[i] ) )
		{
			effect = (Effect) i;
			break;
		}

	switch( effect )
	{
	case EFFECT_CENTER:
	{
		m_Type = TYPE_SPRITE;
		Sprite *pSprite = new Sprite;
		pSprite->Load( RageTextureID( sPath ) );
		pSprite->SetXY( ScreenW() / 2, ScreenH() / 2 );
		AddChild( pSprite );
		break;
	}
	case EFFECT_STRETCH_STILL:
	case EFFECT_STRETCH_SCROLL_LEFT:
	case EFFECT_STRETCH_SCROLL_RIGHT:
	case EFFECT_STRETCH_SCROLL_UP:
	case EFFECT_STRETCH_SCROLL_DOWN:
	case EFFECT_STRETCH_WATER:
	case EFFECT_STRETCH_BUBBLE:
	case EFFECT_STRETCH_TWIST:
	{
		m_Type = TYPE_SPRITE;
		Sprite *pSprite = new Sprite;
		AddChild( pSprite );
		pSprite->LoadBackground( StretchedId( sPath ) );
		pSprite->StretchTo( rScreen );
		pSprite->SetCustomTextureRect( RectF( 0, 0, 1, 1 ) );
		// The velocities are in texture widths or heights per second: at 0.5, an update of 0.02 s
		// shifts the coordinates by 0.01. Effects without a case here leave both at the 0 set by
		// Init.
		switch( effect )
		{
		case EFFECT_STRETCH_SCROLL_LEFT: m_fTexCoordVelocityX = +0.5f; break;
		case EFFECT_STRETCH_SCROLL_RIGHT: m_fTexCoordVelocityX = -0.5f; break;
		case EFFECT_STRETCH_SCROLL_UP: m_fTexCoordVelocityY = +0.5f; break;
		case EFFECT_STRETCH_SCROLL_DOWN: m_fTexCoordVelocityY = -0.5f; break;
		default: break;
		}
		break;
	}
	case EFFECT_STRETCH_SPIN:
	{
		m_Type = TYPE_SPRITE;
		Sprite *pSprite = new Sprite;
		AddChild( pSprite );
		pSprite->LoadBackground( RageTextureID( sPath ) );
		// The margin keeps the corners filled while the picture turns. On a 640 x 480 screen the
		// corners are 400 units from the centre, and the enlarged area reaches 440 units up and
		// down.
		pSprite->ScaleToCover( RectF( -200, -200, ScreenW() + 200, ScreenH() + 200 ) );
		pSprite->SetEffectSpin( RageVector3( 0, 0, 60 ) );
		break;
	}
	case EFFECT_PARTICLES_SPIRAL_OUT:
	case EFFECT_PARTICLES_SPIRAL_IN:
	case EFFECT_PARTICLES_FLOAT_UP:
	case EFFECT_PARTICLES_FLOAT_DOWN:
	case EFFECT_PARTICLES_FLOAT_LEFT:
	case EFFECT_PARTICLES_FLOAT_RIGHT:
	case EFFECT_PARTICLES_BOUNCE:
	{
		m_Type = TYPE_PARTICLES;
		const RageTextureID id( sPath );
		float fWidth, fHeight;
		GetImageSize( id, fWidth, fHeight );
		// On a 640 x 480 screen this is 22 x 17 = 374 particles at most.
		const int iCap = CellsWide() * CellsHigh();
		// An image of less than one unit of area fills the cap.
		const double fArea = std::trunc( (double) fWidth * fHeight );
		const double fScreenArea = std::trunc( (double) ScreenW() * ScreenH() );
		// Makes about as many particles as would cover the screen once: for a 128 x 128 image on
		// 640 x 480, 307200 / 16384 = 18.75 gives 18. The minimum is taken before the cast, so the
		// value fits an int.
		const int iNum = fArea >= 1 ? (int) std::min( std::floor( fScreenArea / fArea ), (double) iCap ) : iCap;
		for( int i = 0; i < iNum; ++i )
		{
			Sprite *pSprite = new Sprite;
			AddChild( pSprite );
			pSprite->Load( id );
			// Zoom grows with the index from 0.7 to just under 1.3; with 18 particles the last
			// gets 1.267. The float and spiral speeds are multiplied by it, so larger particles
			// move faster, from 210 to nearly 390 units per second.
			const float fZoom = i * 0.6f / iNum + 0.7f;
			pSprite->SetZoom( fZoom );
			const float fW = pSprite->GetZoomedWidth(), fH = pSprite->GetZoomedHeight();
			// Uses the zoomed size, so SetZoom must come before it; half a width is kept free at
			// each side and the particle starts fully on screen.
			const float fX = RandomFloat( fW / 2, ScreenW() - fW / 2 );
			const float fY = RandomFloat( fH / 2, ScreenH() - fH / 2 );
			pSprite->SetXY( fX, fY );
			RageVector3 v( 0, 0, 0 );
			switch( effect )
			{
			case EFFECT_PARTICLES_SPIRAL_OUT: v = RageVector3( 0, -300 * fZoom, 0 ); break;
			case EFFECT_PARTICLES_SPIRAL_IN: v = RageVector3( 0, +300 * fZoom, 0 ); break;
			case EFFECT_PARTICLES_FLOAT_UP: v = RageVector3( 0, -300 * fZoom, 0 ); break;
			case EFFECT_PARTICLES_FLOAT_DOWN: v = RageVector3( 0, +300 * fZoom, 0 ); break;
			case EFFECT_PARTICLES_FLOAT_LEFT: v = RageVector3( -300 * fZoom, 0, 0 ); break;
			case EFFECT_PARTICLES_FLOAT_RIGHT: v = RageVector3( +300 * fZoom, 0, 0 ); break;
			case EFFECT_PARTICLES_BOUNCE:
			{
				m_bParticlesBounce = true;
				pSprite->SetZoom( 1 );
				const float fVY = RandomFloat( -1, 1 );
				const float fVX = RandomFloat( -1, 1 );
				v = Normalized( RageVector3( fVX, fVY, 0 ) );
				break;
			}
			default: break;
			}
			m_vParticleVelocity.push_back( v );
		}
		break;
	}
	default: // the tile effects
	{
		m_Type = TYPE_TILES;
		const RageTextureID id = StretchedId( sPath );
		float fWidth, fHeight;
		GetImageSize( id, fWidth, fHeight );
		// Enough tiles to cover the screen plus two, but no more than one per 32-unit cell allows:
		// on a 640-unit screen, 64-unit tiles give 12 columns, while 8-unit tiles would give 82
		// and are cut to 22.
		m_iNumTilesWide = std::min( (int) std::min( std::trunc( ScreenW() / fWidth ) + 2, 1e9f ), CellsWide() );
		m_iNumTilesHigh = std::min( (int) std::min( std::trunc( ScreenH() / fHeight ) + 2, 1e9f ), CellsHigh() );
		// Starting half a tile in puts the first tile's centre at half its size, so at time 0 its
		// edges meet the screen's left and top edges.
		m_fTilesStartX = fWidth / 2;
		m_fTilesStartY = fHeight / 2;
		m_fTilesSpacingX = fWidth;
		m_fTilesSpacingY = fHeight;
		for( int x = 0; x < m_iNumTilesWide; ++x )
			for( int y = 0; y < m_iNumTilesHigh; ++y )
			{
				Sprite *pSprite = new Sprite;
				AddChild( pSprite );
				pSprite->Load( id );
				pSprite->SetTextureWrapping( true );
				// Scrolling is a value of the layer, set to the same number for each tile and used
				// by UpdateTiles. Flipping and pulsing belong to the single sprite and need this
				// loop.
				switch( effect )
				{
				case EFFECT_TILE_SCROLL_LEFT: m_fTileVelocityX = -300; break;
				case EFFECT_TILE_SCROLL_RIGHT: m_fTileVelocityX = +300; break;
				case EFFECT_TILE_SCROLL_UP: m_fTileVelocityY = -300; break;
				case EFFECT_TILE_SCROLL_DOWN: m_fTileVelocityY = +300; break;
				case EFFECT_TILE_FLIP_X: pSprite->SetEffectSpin( RageVector3( 2, 0, 0 ) ); break;
				case EFFECT_TILE_FLIP_Y: pSprite->SetEffectSpin( RageVector3( 0, 2, 0 ) ); break;
				case EFFECT_TILE_PULSE: pSprite->SetEffectPulse( 1, 0.3f, 1.0f ); break;
				default: break;
				}
			}
		break;
	}
	}

	// These words are independent of each other and of the chosen effect, so one path can carry
	// several. They apply to each child, which is why this waits until the layout is complete.
	for( Actor *p: m_SubActors )
	{
		if( Has( "cyclecolor" ) )
			p->SetEffectRainbow( 5 );
		if( Has( "cyclealpha" ) )
			p->SetEffectDiffuseShift( 2, RageColor( 1, 1, 1, 1 ), RageColor( 1, 1, 1, 0 ) );
		if( Has( "dontanimate" ) )
			p->EnableAnimation( false );
		if( Has( "add" ) )
			p->SetBlendMode( BLEND_ADD );
	}
	if( Has( "startonrandomframe" ) )
		SetRandomStates();
}

bool BGAnimationLayer::EarlyAbortDraw() const
{
	// The expression is run again on each call, so the layer can appear and vanish while the
	// screen is running. An empty condition means it is drawn.
	return !m_sDrawCond.empty() && !LuaHelpers::RunExpressionB( m_sDrawCond );
}

void BGAnimationLayer::UpdateInternal( float fDeltaTime )
{
	// The children get the plain delta; m_fUpdateRate scales only the texture and particle motion
	// added below. Tiles follow the program time and ignore both.
	ActorFrame::UpdateInternal( fDeltaTime );
	const float fDelta = fDeltaTime * m_fUpdateRate;

	switch( m_Type )
	{
	case TYPE_SPRITE:
		// Children that are not sprites have no texture coordinates to shift and are passed over.
		if( m_fTexCoordVelocityX != 0 || m_fTexCoordVelocityY != 0 )
			for( Actor *p: m_SubActors )
				if( Sprite *pSprite = dynamic_cast<Sprite *>( p ) )
					pSprite->StretchTexCoords( m_fTexCoordVelocityX * fDelta, m_fTexCoordVelocityY * fDelta );
		break;
	case TYPE_PARTICLES:
		UpdateParticles( fDelta );
		break;
	case TYPE_TILES:
		UpdateTiles();
		break;
	}
}

void BGAnimationLayer::UpdateParticles( float fDelta )
{
	const float fScreenW = ScreenW(), fScreenH = ScreenH();
	// The shorter list sets the limit, so a child without a velocity stays where it is and neither
	// index runs past its end.
	const size_t iNum = std::min( m_SubActors.size(), m_vParticleVelocity.size() );
	for( size_t i = 0; i < iNum; ++i )
	{
		Actor *p = m_SubActors[i];
		// A reference, so that a bounce changes the stored velocity for later updates too.
		RageVector3 &v = m_vParticleVelocity[i];
		float fX = p->GetX() + v.x * fDelta;
		float fY = p->GetY() + v.y * fDelta;
		const float fZ = p->GetZ() + v.z * fDelta;
		const float fW = p->GetZoomedWidth(), fH = p->GetZoomedHeight();
		if( m_bParticlesBounce )
		{
			// Reverses the speed and puts the particle back on the edge, so it isn't still outside
			// on the next update and reversed again. A particle 40 wide at x 15 moving at -100
			// goes to x 20 with +100.
			if( fX < fW / 2 ) { v.x = -v.x; fX = fW / 2; }
			if( fX > fScreenW - fW / 2 ) { v.x = -v.x; fX = fScreenW - fW / 2; }
			if( fY < fH / 2 ) { v.y = -v.y; fY = fH / 2; }
			if( fY > fScreenH - fH / 2 ) { v.y = -v.y; fY = fScreenH - fH / 2; }
		}
		else
		{
			// A particle wraps only on the side it is moving towards, and only once it is wholly
			// outside: 40 wide on a 640-unit screen, it leaves the left at -20 and returns at 660.
			// Depth is neither wrapped nor bounced.
			if( v.x < 0 && fX < -fW / 2 ) fX = fScreenW + fW / 2;
			if( v.x > 0 && fX > fScreenW + fW / 2 ) fX = -fW / 2;
			if( v.y < 0 && fY < -fH / 2 ) fY = fScreenH + fH / 2;
			if( v.y > 0 && fY > fScreenH + fH / 2 ) fY = -fH / 2;
		}
		p->SetXY( fX, fY );
		p->SetZ( fZ );
	}
}

void BGAnimationLayer::UpdateTiles()
{
	if( m_iNumTilesWide <= 0 || m_iNumTilesHigh <= 0 )
		return;
	// Positions are worked out afresh from the time instead of being added up, so rounding doesn't
	// build up between updates and tiles keep their spacing.
	const float t = Actor::GetProgramTime();
	const float fW = m_iNumTilesWide * m_fTilesSpacingX;
	const float fH = m_iNumTilesHigh * m_fTilesSpacingY;
	// fmod keeps the sign of its first argument, so a negative result is moved up by one period.
	// That makes leftward and upward scrolling wrap like the other directions.
	auto Wrapped = []( float f, float fPeriod ) {
		f = std::fmod( f, fPeriod );
		return f < 0 ? f + fPeriod : f;
	};
	for( int x = 0; x < m_iNumTilesWide; ++x )
		for( int y = 0; y < m_iNumTilesHigh; ++y )
		{
			const size_t i = x + y * m_iNumTilesWide;
			// Guards the index when there are fewer children than the grid expects.
			if( i >= m_SubActors.size() )
				return;
			// Half a spacing is added before wrapping and taken off again below, so a tile jumps
			// when its centre is half a spacing beyond the edge, not at the edge itself. With 12
			// columns of 64 the period is 768; column 0 with start 0 and velocity -300 gives -268
			// after one second, wraps to 500 and is placed at 468.
			const float fX = Wrapped( x * m_fTilesSpacingX + m_fTilesStartX + t * m_fTileVelocityX + m_fTilesSpacingX * 0.5f, fW );
			const float fY = Wrapped( y * m_fTilesSpacingY + m_fTilesStartY + t * m_fTileVelocityY + m_fTilesSpacingY * 0.5f, fH );
			m_SubActors[i]->SetXY( fX - m_fTilesSpacingX * 0.5f, fY - m_fTilesSpacingY * 0.5f );
		}
}

/*
 * Loads a texture from an image, a .sprite file or a theme node, steps through its animation
 * states and works out which part of the texture is shown. When an image is found, loading leads
 * to LoadFromTexture, which sizes the actor to one frame and builds one state per frame;
 * LoadFromNode may then replace those states with listed ones. Update advances the states by
 * GetEffectDelta and scrolls the coordinates. Custom corners take precedence over the current
 * state's frame until UseFrameCoords is called. UnloadTexture gives the texture reference back but
 * keeps the state list.
 */
#include "core/global.h"
#include "actors/Sprite.h"
#include "actors/ActorLuaArgs.h"
#include "actors/ActorUtil.h"
#include "arch/Dialog/Dialog.h"
#include "config/IniFile.h"
#include "config/XmlFile.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTexture.h"
#include "display/RageTextureManager.h"
#include "files/RageFileHelpers.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include <algorithm>
#include <cmath>

namespace
{
// Seconds per state when none are listed: a texture of four frames loops in 0.4 seconds.
const float DEFAULT_DELAY = 0.1f;

// The eight corner values of a rectangle: TL, BL, BR, TR.
void RectToCorners( const RectF &r, float f[8] )
{
	const float c[8] = { r.left, r.top, r.left, r.bottom, r.right, r.bottom, r.right, r.top };
	std::copy( c, c + 8, f );
}
}

Sprite::Sprite()
{
}

// The copy takes its own texture reference, because each sprite gives one back in its destructor;
// copying the bare pointer would release the same reference twice. Without TEXTUREMAN the copy has
// no texture.
Sprite::Sprite( const Sprite &cpy ):
	Actor( cpy ),
	m_bDrawIfTextureNull( cpy.m_bDrawIfTextureNull ),
	m_sSpritePath( cpy.m_sSpritePath ),
	m_pTexture( cpy.m_pTexture && TEXTUREMAN ? TEXTUREMAN->AddReference( cpy.m_pTexture ) : nullptr ),
	m_States( cpy.m_States ),
	m_iCurState( cpy.m_iCurState ),
	m_fSecsIntoState( cpy.m_fSecsIntoState ),
	m_bUsingCustomTexCoords( cpy.m_bUsingCustomTexCoords ),
	m_bSkipNextUpdate( cpy.m_bSkipNextUpdate ),
	m_fRememberedClipWidth( cpy.m_fRememberedClipWidth ),
	m_fRememberedClipHeight( cpy.m_fRememberedClipHeight ),
	m_fTexCoordVelocityX( cpy.m_fTexCoordVelocityX ),
	m_fTexCoordVelocityY( cpy.m_fTexCoordVelocityY )
{
	std::copy( cpy.m_CustomTexCoords, cpy.m_CustomTexCoords + 8, m_CustomTexCoords );
}

Sprite::~Sprite()
{
	UnloadTexture();
}

RageTextureID Sprite::SongBannerTexture( RageTextureID id )
{
	id.bColorKey = true;
	id.iColorDepth = 32;
	id.Policy = TEX_VOLATILE;
	return id;
}

RageTextureID Sprite::SongBackgroundTexture( RageTextureID id )
{
	id.bMipMaps = true;
	id.iAlphaBits = 0;
	id.bDither = true;
	id.Policy = TEX_VOLATILE;
	return id;
}

// Square to within one pixel and at least 100 wide: 256 by 255 counts, 64 by 64 does not.
bool Sprite::IsRotatedBannerImage( float fWidth, float fHeight )
{
	return fWidth >= 100 && std::fabs( fWidth - fHeight ) <= 1;
}

bool Sprite::Load( const RageTextureID &id )
{
	const CStdString &s = id.filename;
	if( s.size() >= 7 && s.Right( 7 ) == ".sprite" )
		return LoadFromSpriteFile( id );
	return LoadFromTexture( id );
}

// The actor gets the size of one frame, not of the whole sheet: a 256 by 128 source of 4 by 2
// frames gives 64 by 64. The division is on integers, so a remainder is dropped.
void Sprite::SizeFromTexture()
{
	const int iWide = std::max( 1, m_pTexture->GetFramesWide() ), iHigh = std::max( 1, m_pTexture->GetFramesHigh() );
	SetWidth( float( m_pTexture->GetSourceWidth() / iWide ) );
	SetHeight( float( m_pTexture->GetSourceHeight() / iHigh ) );
}

void Sprite::MakeDefaultStates()
{
	m_States.clear();
	const int iFrames = m_pTexture ? std::max( 1, m_pTexture->GetNumFrames() ) : 1;
	for( int i = 0; i < iFrames; ++i )
		m_States.push_back( State{ i, DEFAULT_DELAY } );
	// Unloading a sprite that has no states leaves the current state at -1; now that the list has
	// entries, this makes it 0.
	ValidateState();
}

void Sprite::ValidateState()
{
	if( m_iCurState < 0 || m_iCurState >= (int) m_States.size() )
	{
		m_iCurState = 0;
		m_fSecsIntoState = 0;
	}
}

bool Sprite::LoadFromTexture( const RageTextureID &id )
{
	if( LOG )
		LOG->Trace( "Sprite::LoadFromTexture( %s )", id.filename.c_str() );
	// Loading the ID already held keeps the texture and its reference, while size and states below
	// are still reset to the defaults.
	if( m_pTexture == nullptr || m_pTexture->GetID() != id )
	{
		// The old reference has to go back before the pointer is overwritten, as nothing else
		// remembers it.
		UnloadTexture();
		ASSERT_M( TEXTUREMAN != nullptr, "The loaded texture is NULL!" );
		m_pTexture = TEXTUREMAN->LoadTextureAndMarkUsed( id );
		ASSERT_M( m_pTexture != nullptr, "The loaded texture is NULL!" );
		ASSERT_M( m_pTexture->GetTextureWidth() >= 0, "The texture can't have a negative width!" );
		ASSERT_M( m_pTexture->GetTextureHeight() >= 0, "The texture can't have a negative height!" );
	}

	// Compared without directory, extension or case, so "_Blank.png" also hides the sprite.
	CStdString sBase = SetExtension( Basename( id.filename ), "" );
	if( sBase.CompareNoCase( "_blank" ) == 0 )
		SetVisible( false );

	// Size and states come first, because the remembered clip is then fitted to the new texture's
	// dimensions. -1 means that no clip was asked for.
	SizeFromTexture();
	MakeDefaultStates();
	if( m_fRememberedClipWidth != -1 && m_fRememberedClipHeight != -1 )
		ScaleToClipped( m_fRememberedClipWidth, m_fRememberedClipHeight );
	return true;
}

bool Sprite::LoadFromSpriteFile( const RageTextureID &id )
{
	if( LOG )
		LOG->Trace( "Sprite::LoadFromSpriteFile(%s)", id.filename.c_str() );
	m_sSpritePath = id.filename;

	IniFile ini;
	if( !ini.ReadFile( m_sSpritePath ) )
	{
		const CStdString sError = ssprintf( "The sprite file \"%s\" is missing or malformed: %s", m_sSpritePath.c_str(), ini.GetError().c_str() );
		if( LOG )
			LOG->Warn( "%s", sError.c_str() );
		LuaHelpers::BeforeErrorReport();
		Dialog::OK( sError, "" );
		return true;
	}
	const XmlNode *pSection = ini.GetChild( "Sprite" );
	if( pSection == nullptr )
	{
		if( LOG )
			LOG->Warn( "The sprite file \"%s\" has no section [Sprite]; nothing loaded", m_sSpritePath.c_str() );
		return true;
	}
	// The directory of the .sprite file is the base, so the texture path inside it is relative to
	// that file.
	LoadFromNode( Dirname( m_sSpritePath ), pSection );
	return true;
}

void Sprite::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	CStdString sValue;
	if( pNode->GetAttrValue( "Texture", sValue ) )
	{
		// Goes round again only when the user chooses to retry; the other paths leave the loop or
		// the method.
		for( ;; )
		{
			CStdString sPath = sDir + sValue;
			SimplifyPath( sPath );
			if( sPath.empty() )
				break;
			std::vector<CStdString> asPaths;
			// The value is matched as a prefix, so "banner" finds "banner.png" but also
			// "banner2.png"; the narrowing below deals with such extra matches.
			GetDirListing( sPath + "*", asPaths, false, true );
			if( asPaths.empty() )
			{
				LuaHelpers::BeforeErrorReport();
				const Dialog::Result r = Dialog::AbortRetryIgnore( ssprintf( "The sprite file '%s' points to a texture '%s' which doesn't exist.",
					m_sSpritePath.c_str(), sPath.c_str() ), "" );
				if( r == Dialog::abort )
					RageFatalError( "Error reading value 'Texture' from %s.", m_sSpritePath.c_str() );
				if( r == Dialog::retry )
				{
					// Without this the retry could be answered from the cached listing and miss a
					// file added while the dialog was open.
					FlushDirCache();
					continue;
				}
				return;
			}
			// Several matches: the exact name wins, else the user is asked and
			// may go on with the first, rather than the load failing.
			if( asPaths.size() > 1 )
				ActorUtil::NarrowToExactName( sPath, asPaths );
			if( asPaths.size() > 1 )
			{
				LuaHelpers::BeforeErrorReport();
				const CStdString sMessage = ssprintf( "There is more than one file that matches '%s'.  Please remove all but one of these matches.", sPath.c_str() );
				if( Dialog::AbortRetryIgnore( sMessage, "BROKEN_FILE_REFERENCE" ) == Dialog::abort )
					RageFatalError( "%s", sMessage.c_str() );
			}
			LoadFromTexture( RageTextureID( asPaths[0] ) );

			const int iNumFrames = m_pTexture ? std::max( 1, m_pTexture->GetNumFrames() ) : 1;
			bool bCleared = false;
			// Frame and delay are read in pairs from Frame0000 and Delay0000 on, and the first
			// incomplete pair ends the list: with 0, 1 and 3 present, only 0 and 1 are used.
			for( int i = 0; ; ++i )
			{
				const CStdString sFrameKey = ssprintf( "Frame%04d", i ), sDelayKey = ssprintf( "Delay%04d", i );
				int iFrame;
				float fDelay;
				if( !pNode->GetAttrValue( sFrameKey, iFrame ) || !pNode->GetAttrValue( sDelayKey, fDelay ) )
					break;
				// A theme's frame outside the texture is reported and clamped
				// rather than drawn from past the texture's frames.
				if( iFrame < 0 || iFrame >= iNumFrames )
				{
					LuaHelpers::BeforeErrorReport();
					Dialog::OK( ssprintf( "In '%s', %s is %d, but the texture %s only has %d frames.",
						m_sSpritePath.c_str(), sFrameKey.c_str(), iFrame, sPath.c_str(), iNumFrames ), "SPRITE_INVALID_FRAME" );
					iFrame = std::clamp( iFrame, 0, iNumFrames - 1 );
				}
				// The default states are dropped only once a first pair has been read, so a node
				// without pairs keeps one state per frame.
				if( !bCleared )
				{
					m_States.clear();
					bCleared = true;
				}
				// A negative delay reads as none.
				m_States.push_back( State{ iFrame, std::max( 0.0f, fDelay ) } );
			}
			// The listed states may be fewer than the default ones, which can leave the current
			// state past the end.
			ValidateState();
			break;
		}
	}
	// Runs after the texture is loaded, since loading sets the size and can hide the sprite, and
	// would overwrite what the node sets for these.
	Actor::LoadFromNode( sDir, pNode );
}

void Sprite::SetTexture( RageTexture *pTexture )
{
	ASSERT_M( pTexture != nullptr, "The provided texture in SetTexture() is NULL!" );
	// The caller hands over one reference. For a new texture the sprite keeps it; for the texture
	// already held it is given back, since the sprite needs only one.
	if( pTexture != m_pTexture )
	{
		UnloadTexture();
		m_pTexture = pTexture;
	}
	else if( TEXTUREMAN )
		TEXTUREMAN->UnloadTexture( pTexture );
	SizeFromTexture();
	// An existing state list survives the change of texture; only an empty one is filled with
	// defaults.
	if( m_States.empty() )
		MakeDefaultStates();
	ValidateState();
	if( m_fRememberedClipWidth != -1 && m_fRememberedClipHeight != -1 )
		ScaleToClipped( m_fRememberedClipWidth, m_fRememberedClipHeight );
}

void Sprite::UnloadTexture()
{
	if( m_pTexture == nullptr )
		return;
	if( TEXTUREMAN )
		TEXTUREMAN->UnloadTexture( m_pTexture );
	m_pTexture = nullptr;
	// The pointer is already null, so SetState cannot touch the released texture. Kept states
	// restart at 0.
	SetState( 0 );
}

CStdString Sprite::GetTexturePath() const
{
	return m_pTexture ? m_pTexture->GetID().filename : CStdString();
}

// Selects a state and restarts its time. An index out of range is reported, except for a texture
// with "_blank" in its path, and is then clamped: 9 of 4 states gives 3. With no states the
// current state is -1, which readers of the list must check for.
void Sprite::SetState( int iNewState )
{
	const int iNum = (int) m_States.size();
	if( iNewState < 0 || iNewState >= iNum )
	{
		if( m_pTexture == nullptr || m_pTexture->GetID().filename.find( "_blank" ) == std::string::npos )
		{
			CStdString sError;
			if( m_pTexture )
				sError = ssprintf( "A Sprite '%s' (\"%s\") tried to set state index %d, but it has only %u states.",
					m_pTexture->GetID().filename.c_str(), GetName().c_str(), iNewState, (unsigned) iNum );
			else
				sError = ssprintf( "A Sprite (\"%s\") tried to set state index %d, but no texture is loaded.", GetName().c_str(), iNewState );
			// The unloading of a texture-less sprite asks for state 0 of none.
			if( !( iNewState == 0 && iNum == 0 && m_pTexture == nullptr ) )
				Dialog::OK( sError, "SPRITE_INVALID_FRAME" );
		}
	}
	m_iCurState = iNum == 0 ? -1 : std::clamp( iNewState, 0, iNum - 1 );
	m_fSecsIntoState = 0;
}

float Sprite::GetAnimationLengthSeconds() const
{
	float f = 0;
	for( const State &s: m_States )
		f += s.fDelay;
	return f;
}

void Sprite::AdvanceAnimation()
{
	if( m_States.size() < 2 || m_iCurState < 0 )
		return;
	// A cycle that takes no time would advance for ever: stay.
	const float fLength = GetAnimationLengthSeconds();
	if( !( fLength > 0 ) )
		return;
	// Whole cycles end on the same state, so they can be removed without walking them: with a
	// cycle of 0.4 seconds, 1.0 becomes 0.2 + 0.4 = 0.6. This bounds the loop below after a long
	// frame.
	if( m_fSecsIntoState > fLength )
		m_fSecsIntoState = std::fmod( m_fSecsIntoState, fLength ) + fLength;
	while( m_fSecsIntoState > m_States[m_iCurState].fDelay )
	{
		m_fSecsIntoState -= m_States[m_iCurState].fDelay;
		m_iCurState = ( m_iCurState + 1 ) % (int) m_States.size();
	}
}

// AdvanceAnimation counts from the current state, so state 0 has to be set first. With delays of
// 0.1 seconds, 0.25 ends in state 2, 0.05 seconds into it.
void Sprite::SetSecondsIntoAnimation( float fSeconds )
{
	SetState( 0 );
	m_fSecsIntoState = fSeconds;
	AdvanceAnimation();
}

void Sprite::EnableAnimation( bool bEnable )
{
	const bool bWas = IsAnimating();
	Actor::EnableAnimation( bEnable );
	// Only a change from stopped to running sets the flag; enabling an animation that already runs
	// skips nothing.
	if( !bWas && bEnable )
		m_bSkipNextUpdate = true;
}

// Seeks within the texture itself; the animation states and the place on screen are not touched.
void Sprite::SetPosition( float fSeconds )
{
	if( m_pTexture )
		m_pTexture->Seek( fSeconds );
}

void Sprite::Update( float fDeltaTime )
{
	Actor::Update( fDeltaTime );
	// The flag is used up by this update even if the method returns early below. It holds back
	// only the texture's own Advance, not the states.
	const bool bSkip = m_bSkipNextUpdate;
	m_bSkipNextUpdate = false;
	if( !IsAnimating() || m_pTexture == nullptr )
		return;

	const float fTime = GetEffectDelta();
	m_fSecsIntoState += fTime;
	// The effect time can run backwards. Adding whole cycles makes the time positive without
	// changing its place in the cycle: -0.5 with a cycle of 0.4 becomes 0.3. The fmod turns an
	// exact multiple, such as -0.4, into 0 rather than a full cycle.
	if( m_fSecsIntoState < 0 )
	{
		const float fLength = GetAnimationLengthSeconds();
		if( fLength > 0 )
		{
			m_fSecsIntoState += ( std::trunc( -m_fSecsIntoState / fLength ) + 1 ) * fLength;
			m_fSecsIntoState = std::fmod( m_fSecsIntoState, fLength );
		}
		else
			m_fSecsIntoState = 0;
	}
	AdvanceAnimation();

	if( !bSkip )
		m_pTexture->Advance( std::max( fTime, 0.0f ) );

	// Scrolling uses the plain frame time, not the effect time. The first step copies the current
	// frame's corners into custom ones, and from then on the corners no longer follow the state.
	if( m_fTexCoordVelocityX != 0 || m_fTexCoordVelocityY != 0 )
	{
		float c[8];
		GetTextureCorners( c );
		for( int i = 0; i < 8; i += 2 )
		{
			c[i] += m_fTexCoordVelocityX * fDeltaTime;
			c[i + 1] += m_fTexCoordVelocityY * fDeltaTime;
		}
		if( GetTextureWrapping() )
		{
			// Keep the numbers small; wrapping makes the shift invisible.
			const float fU = std::floor( c[0] ), fV = std::floor( c[1] );
			// All corners move by the whole part of the first one, which keeps the rectangle's
			// size: u from 1.25 to 2.25 becomes 0.25 to 1.25.
			for( int i = 0; i < 8; i += 2 )
			{
				c[i] -= fU;
				c[i + 1] -= fV;
			}
		}
		SetCustomTextureCorners( c );
	}
}

void Sprite::SetCustomTextureRect( const RectF &r )
{
	float c[8];
	RectToCorners( r, c );
	SetCustomTextureCorners( c );
}

void Sprite::SetCustomTextureCorners( const float fCoords[8] )
{
	m_bUsingCustomTexCoords = true;
	SetTextureWrapping( true );
	std::copy( fCoords, fCoords + 8, m_CustomTexCoords );
}

void Sprite::SetImageRect( const RectF &r )
{
	float c[8];
	RectToCorners( r, c );
	SetImageCorners( c );
}

// Takes fractions of the image and turns them into fractions of the texture, which may be larger
// than the image inside it. With an image 640 wide in a texture 1024 wide, u = 1 becomes 0.625. A
// texture must be loaded.
void Sprite::SetImageCorners( const float fCoords[8] )
{
	ASSERT( m_pTexture != nullptr );
	const float fW = m_pTexture->GetTextureWidth() ? float( m_pTexture->GetImageWidth() ) / m_pTexture->GetTextureWidth() : 1;
	const float fH = m_pTexture->GetTextureHeight() ? float( m_pTexture->GetImageHeight() ) / m_pTexture->GetTextureHeight() : 1;
	float c[8];
	for( int i = 0; i < 8; i += 2 )
	{
		c[i] = fCoords[i] * fW;
		c[i + 1] = fCoords[i + 1] * fH;
	}
	SetCustomTextureCorners( c );
}

// Falls back to the whole texture when there is no texture, no valid state or no rectangle for the
// frame, so callers need no check.
RectF Sprite::GetFrameRect() const
{
	if( m_pTexture == nullptr || m_iCurState < 0 || m_iCurState >= (int) m_States.size() )
		return RectF( 0, 0, 1, 1 );
	const RectF *p = m_pTexture->GetTextureCoordRect( m_States[m_iCurState].iFrameIndex );
	return p ? *p : RectF( 0, 0, 1, 1 );
}

void Sprite::GetTextureCorners( float fCoordsOut[8] ) const
{
	if( m_bUsingCustomTexCoords )
		std::copy( m_CustomTexCoords, m_CustomTexCoords + 8, fCoordsOut );
	else
		RectToCorners( GetFrameRect(), fCoordsOut );
}

// Adds the same offset to every corner, so the shown area shifts and keeps its size.
void Sprite::StretchTexCoords( float fX, float fY )
{
	float c[8];
	GetTextureCorners( c );
	for( int i = 0; i < 8; i += 2 )
	{
		c[i] += fX;
		c[i + 1] += fY;
	}
	SetCustomTextureCorners( c );
}

// Makes the sprite exactly the given size, cropping what sticks out instead of distorting it,
// except for the two rotated cases. The size is stored before the texture check, so a call made
// before loading takes effect when a texture arrives. A -1 in either argument clears the clip.
void Sprite::ScaleToClipped( float fWidth, float fHeight )
{
	m_fRememberedClipWidth = fWidth;
	m_fRememberedClipHeight = fHeight;
	if( m_pTexture == nullptr )
		return;

	const float fOldX = GetX(), fOldY = GetY();
	const bool bSet = fWidth != -1 && fHeight != -1;
	if( IsRotatedBannerImage( (float) m_pTexture->GetSourceWidth(), (float) m_pTexture->GetSourceHeight() ) )
	{
		// The corners pick out a diagonal strip of the square image, running from its lower left
		// to its upper right, and lay it level on the quad.
		const float c[8] = { 0.02f, 0.78f, 0.22f, 0.98f, 0.98f, 0.22f, 0.78f, 0.02f };
		SetImageCorners( c );
		SetWidth( bSet ? fWidth : 256 );
		SetHeight( bSet ? fHeight : 64 );
		SetZoom( 1 );
	}
	else if( m_pTexture->GetID().filename.find( "(was rotated)" ) != std::string::npos )
	{
		// An image with this mark in its path is stretched to the clip whole, without cropping.
		if( bSet )
		{
			UseFrameCoords();
			SetWidth( fWidth );
			SetHeight( fHeight );
			SetZoom( 1 );
		}
	}
	else if( bSet )
	{
		UseFrameCoords();
		ScaleToCover( RectF( 0, 0, fWidth, fHeight ) );
		const float fZoomedWidth = GetZoomedWidth(), fZoomedHeight = GetZoomedHeight();
		// The margin keeps rounding from counting as overhang. If the zoomed width is 400 for a
		// clip of 200, the cut is 0.5 and u runs from 0.25 to 0.75, losing the same amount on both
		// sides. An exact fit takes the other branch with a cut of about 0.
		if( fZoomedWidth > fWidth + 0.01f )
		{
			const float fCut = ( fZoomedWidth - fWidth ) / fZoomedWidth;
			SetImageRect( RectF( fCut / 2, 0, 1 - fCut / 2, 1 ) );
		}
		else
		{
			const float fCut = fZoomedHeight > 0 ? ( fZoomedHeight - fHeight ) / fZoomedHeight : 0;
			SetImageRect( RectF( 0, fCut / 2, 1, 1 - fCut / 2 ) );
		}
		// The crop is now in the texture coordinates, so the quad itself takes the clip size, and
		// the zoom left by ScaleToCover must be undone.
		SetWidth( fWidth );
		SetHeight( fHeight );
		SetZoom( 1 );
	}
	// Fitting changes size and crop only; the position from before the call is put back.
	SetXY( fOldX, fOldY );
}

// Lua

void Sprite::PushSelf( lua_State *L )
{
	LuaBinding<Sprite>::PushSelf( L, this );
}

namespace
{
using namespace ActorLuaArgs;

// The body is variadic because declarations such as "x = F( L, 1 ), y = F( L, 2 )" hold commas
// that the preprocessor would take as argument separators. Methods made this way return nothing to
// Lua.
#define SPRITE_METHOD( name, ... ) { name, []( Sprite *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }

// The Lua SetTexture adds a reference before the call, since Sprite::SetTexture takes one over
// from its caller; passing the bare pointer would leave the count one short.
const LuaMethod<Sprite> g_SpriteMethods[] = {
	{ "Load", []( Sprite *p, lua_State *L ) -> int {
		const char *s = luaL_checkstring( L, 1 );
		lua_pushboolean( L, p->Load( RageTextureID( CStdString( s ) ) ) );
		return 1;
	} },
	{ "LoadBanner", []( Sprite *p, lua_State *L ) -> int {
		const char *s = luaL_checkstring( L, 1 );
		lua_pushboolean( L, p->Load( Sprite::SongBannerTexture( RageTextureID( CStdString( s ) ) ) ) );
		return 1;
	} },
	{ "LoadBackground", []( Sprite *p, lua_State *L ) -> int {
		const char *s = luaL_checkstring( L, 1 );
		lua_pushboolean( L, p->LoadBackground( RageTextureID( CStdString( s ) ) ) );
		return 1;
	} },
	SPRITE_METHOD( "customtexturerect", p->SetCustomTextureRect( Rect( L, 1 ) ) ),
	SPRITE_METHOD( "texcoordvelocity", const float x = F( L, 1 ), y = F( L, 2 ); p->SetTexCoordVelocity( x, y ) ),
	SPRITE_METHOD( "scaletoclipped", const float w = F( L, 1 ), h = F( L, 2 ); p->ScaleToClipped( w, h ) ),
	SPRITE_METHOD( "stretchtexcoords", const float x = F( L, 1 ), y = F( L, 2 ); p->StretchTexCoords( x, y ) ),
	SPRITE_METHOD( "setstate", p->SetState( I( L, 1 ) ) ),
	SPRITE_METHOD( "position", p->SetPosition( F( L, 1 ) ) ),
	SPRITE_METHOD( "loop", luaL_checknumber( L, 1 ) ),
	SPRITE_METHOD( "rate", const float f = F( L, 1 ); if( p->GetTexture() ) p->GetTexture()->SetRate( f ) ),
	SPRITE_METHOD( "SetTexture",
		RageTexture *pTexture = ActorLuaArgs::CheckTexture( L, 1 );
		if( pTexture && TEXTUREMAN ) p->SetTexture( TEXTUREMAN->AddReference( pTexture ) ) ),
	{ "GetTexture", []( Sprite *p, lua_State *L ) -> int {
		if( p->GetTexture() )
			p->GetTexture()->PushSelf( L );
		else
			lua_pushnil( L );
		return 1;
	} },
	{ nullptr, nullptr }
};
}

REGISTER_LUA_DERIVED_CLASS( Sprite, Actor, g_SpriteMethods )

namespace
{
Actor *CreateSprite( const CStdString &sDir, const XmlNode *pNode )
{
	Sprite *p = new Sprite;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}
REGISTER_ACTOR_CLASS_WITH_NAME( "Sprite", &CreateSprite )

/*
 * Plays a model material's texture over time. Load turns an INI file or a single image into a list
 * of frames, and Update moves the play position, which is the frame index together with the
 * seconds spent in that frame. The two SecondsIntoAnimation methods convert between that pair and
 * one time within the whole animation, and GetTextureTranslate derives the scroll from it. Unload
 * must run before a second Load.
 */
#include "actors/AnimatedTexture.h"
#include "config/IniFile.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include <algorithm>
#include <cmath>

CStdString AnimatedTexture::Load( const CStdString &sPath )
{
	ASSERT( vFrames.empty() );
	m_bSphereMapped = sPath.find( "sphere" ) != CStdString::npos;

	struct Source { CStdString sPath; float fDelay; RageVector2 vTranslate; };
	std::vector<Source> aSources;
	CStdString sExt = GetExtension( sPath );
	sExt.MakeLower();
	if( sExt == "ini" )
	{
		IniFile ini;
		if( !ini.ReadFile( sPath ) )
			return ssprintf( "Error reading %s: %s", sPath.c_str(), ini.GetError().c_str() );
		if( ini.GetChild( "AnimatedTexture" ) == nullptr )
			return ssprintf( "The animated texture file '%s' doesn't contain a section called 'AnimatedTexture'.", sPath.c_str() );

		ini.GetValue( "AnimatedTexture", "TexVelocityX", m_vTexVelocity.x );
		ini.GetValue( "AnimatedTexture", "TexVelocityY", m_vTexVelocity.y );
		ini.GetValue( "AnimatedTexture", "TexOffsetX", m_vTexOffset.x );
		ini.GetValue( "AnimatedTexture", "TexOffsetY", m_vTexOffset.y );
		// Numbering must start at 0 and have no gaps: with Frame0000 and Frame0002 but no
		// Frame0001, only the first is kept. A frame without its delay ends the list too.
		for( int i = 0; i < MAX_FRAMES; ++i )
		{
			CStdString sFile;
			float fDelay = 0;
			if( !ini.GetValue( "AnimatedTexture", ssprintf( "Frame%04d", i ), sFile ) ||
				!ini.GetValue( "AnimatedTexture", ssprintf( "Delay%04d", i ), fDelay ) )
				break;
			Source s{ Dirname( sPath ) + sFile, fDelay, RageVector2( 0, 0 ) };
			ini.GetValue( "AnimatedTexture", ssprintf( "TranslateX%04d", i ), s.vTranslate.x );
			ini.GetValue( "AnimatedTexture", ssprintf( "TranslateY%04d", i ), s.vTranslate.y );
			aSources.push_back( s );
		}
	}
	else
	{
		aSources.push_back( Source{ sPath, 1.0f, RageVector2( 0, 0 ) } );
	}

	// Textures are taken only after the INI has been read, so the error returns above leave no
	// references to give back.
	for( const Source &s : aSources )
	{
		RageTextureID id( s.sPath );
		id.bMipMaps = true;
		id.bStretch = true;
		id.bColorKey = true;
		AnimatedTextureFrame frame;
		frame.pTexture = TEXTUREMAN ? TEXTUREMAN->LoadTextureAndMarkUsed( id ) : nullptr;
		frame.fDelaySecs = s.fDelay;
		frame.vTranslate = s.vTranslate;
		vFrames.push_back( frame );
	}
	return CStdString();
}

void AnimatedTexture::Unload()
{
	for( AnimatedTextureFrame &f : vFrames )
		if( f.pTexture && TEXTUREMAN )
			TEXTUREMAN->UnloadTexture( f.pTexture );
	vFrames.clear();
	m_iCurState = 0;
	m_fSecsIntoFrame = 0;
}

void AnimatedTexture::Update( float fDelta )
{
	if( vFrames.empty() )
		return;
	if( m_bAnimating )
		m_fSecsIntoFrame += fDelta;
	// At most one frame is passed per call and the excess carries over: 0.08 s plus a delta of
	// 0.05 against a delay of 0.1 leaves 0.03 s in the next frame.
	if( m_fSecsIntoFrame > vFrames[m_iCurState].fDelaySecs )
	{
		m_fSecsIntoFrame -= vFrames[m_iCurState].fDelaySecs;
		m_iCurState = ( m_iCurState + 1 ) % (int) vFrames.size();
	}
}

RageTexture *AnimatedTexture::GetCurrentTexture() const
{
	return vFrames.empty() ? nullptr : vFrames[m_iCurState].pTexture;
}

void AnimatedTexture::SetState( int iState )
{
	// With no frames the upper bound is -1, and the outer max brings the index back to 0.
	m_iCurState = std::max( 0, std::min( iState, GetNumStates() - 1 ) );
}

float AnimatedTexture::GetAnimationLengthSeconds() const
{
	float fTotal = 0;
	for( const AnimatedTextureFrame &f : vFrames )
		fTotal += f.fDelaySecs;
	return fTotal;
}

float AnimatedTexture::GetSecondsIntoAnimation() const
{
	float f = 0;
	for( int i = 0; i < m_iCurState && i < (int) vFrames.size(); ++i )
		f += vFrames[i].fDelaySecs;
	return f + m_fSecsIntoFrame;
}

void AnimatedTexture::SetSecondsIntoAnimation( float fSeconds )
{
	const float fLength = GetAnimationLengthSeconds();
	if( vFrames.empty() || !( fLength > 0 ) )
	{
		m_iCurState = 0;
		m_fSecsIntoFrame = 0;
		return;
	}
	// With delays of 1 and 2 seconds, 4.5 leaves a remainder of 1.5, which is frame 1 at 0.5
	// seconds.
	float r = fmodf( fSeconds, fLength );
	int i = 0;
	while( i < (int) vFrames.size() && r >= vFrames[i].fDelaySecs )
	{
		r -= vFrames[i].fDelaySecs;
		++i;
	}
	// Rounding can carry the remainder past the last frame: it stays on it.
	if( i >= (int) vFrames.size() )
	{
		i = (int) vFrames.size() - 1;
		r = vFrames[i].fDelaySecs;
	}
	m_iCurState = i;
	m_fSecsIntoFrame = r;
}

RageVector2 AnimatedTexture::GetTextureTranslate() const
{
	// The velocity counts per pass of the animation, not per second: offset 0.25 and velocity 1
	// give 0.75 halfway through, before the frame's own translation is added.
	const float fLength = GetAnimationLengthSeconds();
	const float f = fLength > 0 ? GetSecondsIntoAnimation() / fLength : 0;
	RageVector2 v( m_vTexOffset.x + m_vTexVelocity.x * f, m_vTexOffset.y + m_vTexVelocity.y * f );
	if( !vFrames.empty() )
	{
		v.x += vFrames[m_iCurState].vTranslate.x;
		v.y += vFrames[m_iCurState].vTranslate.y;
	}
	return v;
}

/*
 * Allocates a power-of-two texture and fills it by copying finished drawing out of the frame
 * buffer. Create comes first, since both rendering calls bind the handle it makes.
 * StartRenderingTo remembers the current GLX context and drawable, and FinishRenderingTo copies
 * the drawn rectangle and then puts them back. That memory is a single slot, so start and finish
 * must alternate on one object.
 */
#include "core/global.h"
#include "arch/LowLevelWindow/RenderTarget_GLX.h"
#include "arch/LowLevelWindow/LowLevelWindow_X11.h"
#include "core/RageMath.h"
#include "core/RageException.h"

#include <GL/gl.h>
#include <GL/glx.h>

namespace
{
void FlushGLErrors()
{
	while( glGetError() != GL_NO_ERROR )
		;
}
}

RenderTarget_GLX::~RenderTarget_GLX()
{
	// The texture belongs to the renderer's texture calls, which delete it.
}

void RenderTarget_GLX::Create( const RenderTargetSpec &target, int &iTextureWidthOut, int &iTextureHeightOut )
{
	m_Spec = target;
	FlushGLErrors();
	GLuint iTex = 0;
	glGenTextures( 1, &iTex );
	m_iTexHandle = iTex;
	ASSERT( m_iTexHandle > 0 );

	// A 640x480 request gives a 1024x512 texture of which only 640x480 is filled, so the caller
	// needs these sizes to scale its texture coordinates.
	iTextureWidthOut = NextPowerOfTwo( target.iDrawWidth );
	iTextureHeightOut = NextPowerOfTwo( target.iDrawHeight );
	glBindTexture( GL_TEXTURE_2D, m_iTexHandle );
	const GLenum internal = target.bKeepAlpha ? GL_RGBA8 : GL_RGB8;
	const GLenum format = target.bKeepAlpha ? GL_RGBA : GL_RGB;
	glTexImage2D( GL_TEXTURE_2D, 0, internal, iTextureWidthOut, iTextureHeightOut, 0, format, GL_UNSIGNED_BYTE, nullptr );
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR );
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR );
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE );
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE );
	glBindTexture( GL_TEXTURE_2D, 0 );
}

void RenderTarget_GLX::StartRenderingTo()
{
	m_pOldContext = glXGetCurrentContext();
	m_iOldDrawable = glXGetCurrentDrawable();
	if( !LowLevelWindow_X11::MakeMainContextCurrent() )
		RageFatalError( "glXMakeCurrent failed in RenderTarget_GLX::StartRenderingTo()" );
	FlushGLErrors();
	glBindTexture( GL_TEXTURE_2D, m_iTexHandle );
}

void RenderTarget_GLX::FinishRenderingTo()
{
	FlushGLErrors();
	glBindTexture( GL_TEXTURE_2D, m_iTexHandle );
	// The copy reads the frame buffer of the current context, so it has to come before the switch
	// back below.
	glCopyTexSubImage2D( GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_Spec.iDrawWidth, m_Spec.iDrawHeight );
	glBindTexture( GL_TEXTURE_2D, 0 );
	if( m_pOldContext != nullptr &&
		!glXMakeCurrent( glXGetCurrentDisplay(), GLXDrawable( m_iOldDrawable ), GLXContext( m_pOldContext ) ) )
		RageFatalError( "glXMakeCurrent failed in RenderTarget_GLX::FinishRenderingTo()" );
	m_pOldContext = nullptr;
	m_iOldDrawable = 0;
}

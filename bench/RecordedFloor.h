// The floor of the OpenGL benchmarks: one frame's quads, recorded once from
// the recording renderer, in logical-screen pixels, their textures packed
// into one atlas, drawn by plain GL in one glDrawArrays.
#ifndef BENCH_RECORDED_FLOOR_H
#define BENCH_RECORDED_FLOOR_H

#include "core/RageMath.h"
#include "display/RageDisplay.h"
#include "display/RageDisplay_Recording.h"
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

// Turns the quads of one recorded frame into a flat triangle list over a single atlas, then
// redraws that list with one GL draw. Capture does the costly part: it points DISPLAY at a
// recorder, runs the callback, reads the textures back and fills the vertices, atlas and screen
// size. Draw only reads these, so Capture has to come first, in the GL context that owns the
// textures, and must have added at least one quad.
struct RecordedFloor
{
	struct Vertex
	{
		float x, y, u, v;
		unsigned char rgba[4];
	};
	std::vector<Vertex> aVerts; // three per triangle
	GLuint iAtlas = 0;
	float fWidth = 0, fHeight = 0;
	int iQuads = 0;

	// Records one draw of fnDraw (through DISPLAY) on the menu perspective
	// of an iWidth x iHeight screen.
	void Capture( int iWidth, int iHeight, const std::function<void()> &fnDraw )
	{
		RageDisplay_Recording rec;
		RageDisplay *pReal = DISPLAY;
		// The recorder is a local, so the real display has to be put back before this method
		// returns.
		DISPLAY = &rec;
		rec.LoadMenuPerspective( 0, float( iWidth ), float( iHeight ), iWidth / 2.f, iHeight / 2.f );
		fnDraw();
		DISPLAY = pReal;
		RageDisplay::GetLogicalScreenSize( fWidth, fHeight );

		// Every texture the quads name, read back and laid side by side.
		struct Place
		{
			int x = 0, w = 0, h = 0;
		};
		std::map<unsigned, Place> places;
		// The map keeps one entry per texture name, however many quads share it.
		for( const auto &d: rec.Draws() )
			if( d.kind == RageDisplay_Recording::DRAW_QUADS || d.kind == RageDisplay_Recording::DRAW_QUAD_STRIP )
				places[d.state.aTextures[0]];
		int iAtlasW = 0, iAtlasH = 1;
		for( auto &p: places )
		{
			// Name 0 means no texture; its place keeps zero size, which later gives u and v of 0.
			if( p.first == 0 )
				continue;
			glBindTexture( GL_TEXTURE_2D, p.first );
			glGetTexLevelParameteriv( GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &p.second.w );
			glGetTexLevelParameteriv( GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &p.second.h );
			p.second.x = iAtlasW;
			iAtlasW += p.second.w;
			iAtlasH = std::max( iAtlasH, p.second.h );
		}
		// With no textures at all the atlas is still one white texel.
		iAtlasW = std::max( iAtlasW, 1 );
		std::vector<unsigned char> atlas( size_t( iAtlasW ) * iAtlasH * 4, 255 );
		for( const auto &p: places )
		{
			if( p.first == 0 )
				continue;
			std::vector<unsigned char> px( size_t( p.second.w ) * p.second.h * 4 );
			glBindTexture( GL_TEXTURE_2D, p.first );
			glGetTexImage( GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data() );
			// Rows are copied singly because the atlas is wider: for a 64-wide texture at x 128 in
			// a 256-wide atlas, row 2 moves from byte 512 to byte 2560.
			for( int y = 0; y < p.second.h; ++y )
				std::copy( px.begin() + size_t( y ) * p.second.w * 4, px.begin() + size_t( y + 1 ) * p.second.w * 4,
					atlas.begin() + ( size_t( y ) * iAtlasW + p.second.x ) * 4 );
		}
		glGenTextures( 1, &iAtlas );
		glBindTexture( GL_TEXTURE_2D, iAtlas );
		// The default minifying filter needs mipmaps, and only level 0 is uploaded.
		glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR );
		glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR );
		glTexImage2D( GL_TEXTURE_2D, 0, GL_RGBA8, iAtlasW, iAtlasH, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data() );
		glBindTexture( GL_TEXTURE_2D, 0 );

		auto Add = [&]( const RageDisplay_Recording::Draw &d, const Place &pl, std::initializer_list<size_t> idx ) {
			Vertex q[4];
			int k = 0;
			for( size_t i: idx )
			{
				RageVector3 t( d.aVertices[i].t.x, d.aVertices[i].t.y, 0 ), t2;
				// Applying the recorded texture matrix here lets Draw use an identity one.
				RageVec3TransformCoord( &t2, &t, &d.texture );
				Vertex &v = q[k++];
				v.x = d.aScreen[i].x;
				v.y = d.aScreen[i].y;
				// At x 128, width 64 and atlas width 256, a coordinate of 0.5 becomes 160 / 256 =
				// 0.625.
				v.u = pl.w ? ( pl.x + t2.x * pl.w ) / iAtlasW : 0;
				v.v = pl.h ? t2.y * pl.h / iAtlasH : 0;
				const PackedColor &c = d.aVertices[i].c;
				v.rgba[0] = c.r, v.rgba[1] = c.g, v.rgba[2] = c.b, v.rgba[3] = c.a;
			}
			// Two triangles share the diagonal from corner 0 to corner 2, so corners must arrive
			// in perimeter order.
			for( int i: { 0, 1, 2, 0, 2, 3 } )
				aVerts.push_back( q[i] );
			++iQuads;
		};
		for( const auto &d: rec.Draws() )
		{
			const Place &pl = places[d.state.aTextures[0]];
			// Strip vertices come in pairs, so the indices are reordered to walk round each quad:
			// six vertices give 2, 0, 1, 3 and 4, 2, 3, 5.
			if( d.kind == RageDisplay_Recording::DRAW_QUADS )
				for( size_t i = 0; i + 3 < d.aScreen.size(); i += 4 )
					Add( d, pl, { i, i + 1, i + 2, i + 3 } );
			else if( d.kind == RageDisplay_Recording::DRAW_QUAD_STRIP )
				for( size_t i = 0; i + 3 < d.aScreen.size(); i += 2 )
					Add( d, pl, { i + 2, i, i + 1, i + 3 } );
		}
	}

	// A whole frame of the floor on the display, finished as the engine's
	// frames are.
	void DrawFrame( RageDisplay &display )
	{
		display.BeginFrame();
		Draw();
		// Waits for the GL work to complete, so a timer around the frame includes the rendering.
		glFinish();
		display.EndFrame();
	}

	void Draw()
	{
		// The attribute stacks do not save the current program, so it is kept by hand.
		GLint iProgram = 0;
		glGetIntegerv( GL_CURRENT_PROGRAM, &iProgram );
		glPushAttrib( GL_ALL_ATTRIB_BITS );
		glPushClientAttrib( GL_CLIENT_ALL_ATTRIB_BITS );
		glUseProgram( 0 );
		// With a buffer bound, the array pointers below would be taken as offsets into it.
		glBindBuffer( GL_ARRAY_BUFFER, 0 );
		glMatrixMode( GL_PROJECTION );
		glPushMatrix();
		glLoadIdentity();
		// Puts y 0 at the top, as in the recorded positions.
		glOrtho( 0, fWidth, fHeight, 0, -1, 1 );
		glMatrixMode( GL_TEXTURE );
		glPushMatrix();
		glLoadIdentity();
		glMatrixMode( GL_MODELVIEW );
		glPushMatrix();
		glLoadIdentity();
		glDisable( GL_DEPTH_TEST );
		glDisable( GL_CULL_FACE );
		glDisable( GL_LIGHTING );
		glEnable( GL_BLEND );
		glBlendFunc( GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA );
		glActiveTexture( GL_TEXTURE0 );
		glEnable( GL_TEXTURE_2D );
		glBindTexture( GL_TEXTURE_2D, iAtlas );
		glTexEnvi( GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE );
		glEnableClientState( GL_VERTEX_ARRAY );
		glEnableClientState( GL_TEXTURE_COORD_ARRAY );
		glEnableClientState( GL_COLOR_ARRAY );
		glDisableClientState( GL_NORMAL_ARRAY );
		glVertexPointer( 2, GL_FLOAT, sizeof( Vertex ), &aVerts[0].x );
		glTexCoordPointer( 2, GL_FLOAT, sizeof( Vertex ), &aVerts[0].u );
		glColorPointer( 4, GL_UNSIGNED_BYTE, sizeof( Vertex ), aVerts[0].rgba );
		glDrawArrays( GL_TRIANGLES, 0, (GLsizei) aVerts.size() );
		// Matrix contents are outside the attribute stacks too, so each pushed matrix is popped by
		// itself.
		glMatrixMode( GL_MODELVIEW );
		glPopMatrix();
		glMatrixMode( GL_TEXTURE );
		glPopMatrix();
		glMatrixMode( GL_PROJECTION );
		glPopMatrix();
		glMatrixMode( GL_MODELVIEW );
		glPopClientAttrib();
		glPopAttrib();
		glUseProgram( iProgram );
	}
};

#endif

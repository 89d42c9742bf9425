// The display's matrix stacks, cameras and centering.
#include "display/RageDisplay.h"
#include "core/RageMath.h"
#include <cmath>

namespace
{
// Never empty; at most 99 entries (the base one and 98 pushes).
class MatrixStack
{
public:
	MatrixStack() { Reset(); }
	// Discards pushes that were never popped too, so the stack is back to one identity entry
	// whatever its depth was.
	void Reset()
	{
		stack.assign( 1, RageMatrix() );
		RageMatrixIdentity( &stack.back() );
	}
	void Push()
	{
		stack.push_back( stack.back() );
		ASSERT( stack.size() < 100 );
	}
	// The assertion runs after the removal, so it fires when the base entry itself was popped,
	// that is, when a Pop had no matching Push.
	void Pop()
	{
		stack.pop_back();
		ASSERT( stack.size() > 0 );
	}
	// The reference holds only until the next Push, Pop or Reset, as the vector may move or drop
	// its entries.
	RageMatrix &Top() { return stack.back(); }
	// top = top x m: m applies first to what is drawn.
	void PostMult( const RageMatrix &m ) { RageMatrixMultiply( &Top(), &Top(), &m ); }
	// top = m x top.
	void PreMult( const RageMatrix &m ) { RageMatrixMultiply( &Top(), &m, &Top() ); }

private:
	std::vector<RageMatrix> stack;
};

// The matrix a builder of the maths library makes from the arguments.
template<class... Args>
RageMatrix Built( void (*pfnBuild)( RageMatrix *, Args... ), Args... args )
{
	RageMatrix m;
	pfnBuild( &m, args... );
	return m;
}

// File globals, not members: all display objects share these four stacks.
MatrixStack g_ProjectionStack, g_ViewStack, g_WorldStack, g_TextureStack;

struct CenteringEntry
{
	int iTranslateX = 0, iTranslateY = 0, iAddWidth = 0, iAddHeight = 0;
};
// Kept from program start: creating a display does not reset it.
std::vector<CenteringEntry> g_CenteringStack( 1 );
RageMatrix g_CenteringMatrix;
}

RageDisplay::RageDisplay()
{
	// The matrix starts as identity even if the kept g_CenteringStack entry is not neutral; the
	// next UpdateCentering derives it from that entry. A virtual GetActualVideoModeParams called
	// from this constructor would not reach the derived renderer.
	RageMatrixIdentity( &g_CenteringMatrix );
	g_ProjectionStack.Reset();
	g_ViewStack.Reset();
	g_WorldStack.Reset();
	g_TextureStack.Reset();
	ResetStats();
}

// Leaves the shared stacks and the centering matrix as they are, so constructing a display this
// way does not disturb matrices already in use.
RageDisplay::RageDisplay( FrontRenderer ): m_bCountDraws( false ) {}

void RageDisplay::PushMatrix() { g_WorldStack.Push(); }
void RageDisplay::PopMatrix() { g_WorldStack.Pop(); }

void RageDisplay::Translate( float x, float y, float z ) { g_WorldStack.PostMult( Built( RageMatrixTranslation, x, y, z ) ); }
// Applies after the transforms already on the stack, where Translate applies before them. After
// Scale( 2, 2, 2 ), Translate( 10, 0, 0 ) moves a point by 20, but TranslateWorld( 10, 0, 0 )
// moves it by 10.
void RageDisplay::TranslateWorld( float x, float y, float z ) { g_WorldStack.PreMult( Built( RageMatrixTranslation, x, y, z ) ); }
void RageDisplay::Scale( float x, float y, float z ) { g_WorldStack.PostMult( Built( RageMatrixScaling, x, y, z ) ); }
void RageDisplay::RotateX( float fDeg ) { g_WorldStack.PostMult( Built( RageMatrixRotationX, fDeg ) ); }
void RageDisplay::RotateY( float fDeg ) { g_WorldStack.PostMult( Built( RageMatrixRotationY, fDeg ) ); }
void RageDisplay::RotateZ( float fDeg ) { g_WorldStack.PostMult( Built( RageMatrixRotationZ, fDeg ) ); }
void RageDisplay::SkewX( float fAmount ) { g_WorldStack.PostMult( Built( RageMatrixSkewX, fAmount ) ); }

void RageDisplay::PreMultMatrix( const RageMatrix &m ) { g_WorldStack.PreMult( m ); }
void RageDisplay::PostMultMatrix( const RageMatrix &m ) { g_WorldStack.PostMult( m ); }
void RageDisplay::LoadIdentity() { RageMatrixIdentity( &g_WorldStack.Top() ); }

void RageDisplay::TexturePushMatrix() { g_TextureStack.Push(); }
void RageDisplay::TexturePopMatrix() { g_TextureStack.Pop(); }

void RageDisplay::TextureTranslate( float x, float y, float z ) { g_TextureStack.PostMult( Built( RageMatrixTranslation, x, y, z ) ); }
void RageDisplay::TextureScale( float x, float y, float z ) { g_TextureStack.PostMult( Built( RageMatrixScaling, x, y, z ) ); }
void RageDisplay::TextureLoadIdentity() { RageMatrixIdentity( &g_TextureStack.Top() ); }
void RageDisplay::TextureRotateZ( float fDeg ) { g_TextureStack.PostMult( Built( RageMatrixRotationZ, fDeg ) ); }

// Projection and view move together, so one CameraPopMatrix undoes a LoadMenuPerspective or
// LoadLookAt, both of which overwrite the two tops.
void RageDisplay::CameraPushMatrix()
{
	g_ProjectionStack.Push();
	g_ViewStack.Push();
}

void RageDisplay::CameraPopMatrix()
{
	g_ProjectionStack.Pop();
	g_ViewStack.Pop();
}

// Sets up a camera under which the plane z = 0 fills the screen exactly, with x from 0 to fWidth
// and y from 0 at the top to fHeight. The angle is measured across the width.
void RageDisplay::LoadMenuPerspective( float fFOVDegrees, float fWidth, float fHeight, float fVanishPointX, float fVanishPointY, float fExtra )
{
	// No angle means no perspective, and the distance below would divide by tan( 0 ). Passing
	// fHeight as the bottom and 0 as the top makes y grow downward.
	if( fFOVDegrees == 0 )
	{
		g_ProjectionStack.Top() = GetOrthoMatrix( 0, fWidth, fHeight, 0, -1000, 1000 );
		RageMatrixIdentity( &g_ViewStack.Top() );
		return;
	}

	if( fFOVDegrees > 179.9f )
		fFOVDegrees = 179.9f;
	// Negative angles end up here as well and become 0.1.
	if( double( fFOVDegrees ) < 0.10000000149 )
		fFOVDegrees = 0.1f;

	const float fHalfWidth = fWidth / 2;
	const float fHalfHeight = fHeight / 2;
	// The distance at which the angle spans the width: 640 wide at 90 degrees gives 320 / tan( 45
	// degrees ) = 320.
	const float fDist = fHalfWidth / std::tan( (fFOVDegrees / 180.0f * PI) / 2 );

	// The vanishing point, mirrored about the centre.
	const float fX = (fWidth - fVanishPointX) - fHalfWidth;
	// With a width of 640 and a vanishing point at x = 400, fX is 640 - 400 - 320 = -80, and the
	// eye below stands at 320 + 80 = 400, right over the vanishing point.
	const float fY = (fHeight - fVanishPointY) - fHalfHeight;

	// Edges are divided by fDist because the near plane is at 1. For fX = -80 and fDist = 320 they
	// are -1.25 and 0.75, which at z = 0 reach from 400 - 400 = 0 to 400 + 240 = 640. fExtra is
	// how far behind z = 0 things stay visible.
	g_ProjectionStack.Top() = GetFrustumMatrix(
		(fX - fHalfWidth) / fDist, (fX + fHalfWidth) / fDist,
		(fY + fHalfHeight) / fDist, (fY - fHalfHeight) / fDist,
		1, fDist + fExtra );
	g_ViewStack.Top() = RageLookAt(
		fHalfWidth - fX, fHalfHeight - fY, fDist,
		fHalfWidth - fX, fHalfHeight - fY, 0,
		0.0f, 1.0f, 0.0f );
}

void RageDisplay::LoadLookAt( float fFOV, const RageVector3 &Eye, const RageVector3 &At, const RageVector3 &Up )
{
	const float fAspect = GetActualVideoModeParams().fDisplayAspectRatio;
	g_ProjectionStack.Top() = GetPerspectiveMatrix( fFOV, fAspect, 1, 2000 );
	// Flip y: the screen's y grows downward.
	RageMatrix flip;
	RageMatrixScaling( &flip, 1, -1, 1 );
	g_ProjectionStack.PreMult( flip );
	g_ViewStack.Top() = RageLookAt( Eye.x, Eye.y, Eye.z, At.x, At.y, At.z, Up.x, Up.y, Up.z );
}

// The offsets sit in the last row. With l = 0 and r = 640, x = 0 maps to -1 and x = 640 to 1.
// Opposite edges must differ, or the divisions fail.
RageMatrix RageDisplay::GetOrthoMatrix( float l, float r, float b, float t, float zn, float zf )
{
	return RageMatrix(
		2 / (r - l), 0, 0, 0,
		0, 2 / (t - b), 0, 0,
		0, 0, -2 / (zf - zn), 0,
		-(r + l) / (r - l), -(t + b) / (t - b), -(zf + zn) / (zf - zn), 1 );
}

// The -1 in the third row makes clip w the distance in front of the eye, so dividing by w shrinks
// far things. Depth runs from -1 at zn to 1 at zf.
RageMatrix RageDisplay::GetFrustumMatrix( float l, float r, float b, float t, float zn, float zf )
{
	return RageMatrix(
		2 * zn / (r - l), 0, 0, 0,
		0, 2 * zn / (t - b), 0, 0,
		(r + l) / (r - l), (t + b) / (t - b), -(zf + zn) / (zf - zn), -1,
		0, 0, -2 * zf * zn / (zf - zn), 0 );
}

RageMatrix RageDisplay::GetPerspectiveMatrix( float fFOV, float fAspect, float fNear, float fFar )
{
	// Dividing by 360 converts degrees to radians and halves the angle at once. The angle is
	// vertical here: 90 degrees with fNear = 1 gives ymax = 1, and the aspect widens only x.
	const float ymax = fNear * std::tan( fFOV * PI / 360.0f );
	return GetFrustumMatrix( -ymax * fAspect, ymax * fAspect, -ymax, ymax, fNear, fFar );
}

RageMatrix RageDisplay::GetCenteringMatrix( float fTranslateX, float fTranslateY, float fAddWidth, float fAddHeight ) const
{
	const VideoModeParams p = GetActualVideoModeParams();
	const float fWidth = (float) p.width, fHeight = (float) p.height;
	RageMatrix t, s, ret;
	// Clip space is 2 units wide, so on a 640 pixel screen a shift of 32 becomes 0.1. Its y points
	// up, hence the minus. In the scaling, 64 added pixels give a factor of 1.1.
	RageMatrixTranslation( &t, fTranslateX * 2 / fWidth, -(fTranslateY * 2 / fHeight), 0 );
	RageMatrixScaling( &s, fAddWidth / fWidth + 1, fAddHeight / fHeight + 1, 1 );
	// The scaling applies first, so the translation stays in unscaled pixels.
	RageMatrixMultiply( &ret, &t, &s );
	return ret;
}

// The matrix depends on the display's size at the time of the call, so it must be worked out again
// after a change of either the top entry or the size.
void RageDisplay::UpdateCentering()
{
	const CenteringEntry &e = g_CenteringStack.back();
	g_CenteringMatrix = GetCenteringMatrix( (float) e.iTranslateX, (float) e.iTranslateY, (float) e.iAddWidth, (float) e.iAddHeight );
}

void RageDisplay::ChangeCentering( int iTranslateX, int iTranslateY, int iAddWidth, int iAddHeight )
{
	CenteringEntry &e = g_CenteringStack.back();
	e.iTranslateX = iTranslateX;
	e.iTranslateY = iTranslateY;
	e.iAddWidth = iAddWidth;
	e.iAddHeight = iAddHeight;
	UpdateCentering();
}

// The new entry equals the old one, so the matrix needs no update here; CenteringPopMatrix does
// need one.
void RageDisplay::CenteringPushMatrix()
{
	g_CenteringStack.push_back( g_CenteringStack.back() );
	ASSERT( g_CenteringStack.size() < 100 );
}

void RageDisplay::CenteringPopMatrix()
{
	g_CenteringStack.pop_back();
	ASSERT( g_CenteringStack.size() > 0 );
	UpdateCentering();
}

// These pointers lead into the stacks' storage: fetch them again after a push or pop.
const RageMatrix *RageDisplay::GetProjectionTop() const { return &g_ProjectionStack.Top(); }
const RageMatrix *RageDisplay::GetViewTop() const { return &g_ViewStack.Top(); }
const RageMatrix *RageDisplay::GetWorldTop() const { return &g_WorldStack.Top(); }
const RageMatrix *RageDisplay::GetTextureTop() const { return &g_TextureStack.Top(); }
const RageMatrix *RageDisplay::GetCurrentCenteringMatrix() const { return &g_CenteringMatrix; }

// A point goes through world, view, projection and centering in that order, so each later matrix
// is multiplied on from the left.
RageMatrix RageDisplay::GetWorldToClipMatrix() const
{
	RageMatrix m;
	RageMatrixMultiply( &m, &g_ViewStack.Top(), &g_WorldStack.Top() );
	RageMatrixMultiply( &m, &g_ProjectionStack.Top(), &m );
	RageMatrixMultiply( &m, &g_CenteringMatrix, &m );
	return m;
}

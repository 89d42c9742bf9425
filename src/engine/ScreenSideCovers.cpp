/*
 * Places two black rectangles, each as large as the logical screen, against its left and right
 * edges from outside. Init sets them up once; after that they are only drawn, since the screen's
 * Update does nothing.
 */
#include "core/global.h"
#include "engine/ScreenSideCovers.h"
#include "engine/ScreenManager.h"
#include "display/RageDisplay.h"
#include "themes/ScreenDimensions.h"

REGISTER_SCREEN_CLASS( ScreenSideCovers );

namespace
{
// An untextured rectangle of unit size, placed by its alignment: left
// aligned it reaches right of its x, right aligned left of it.
class Cover: public Actor
{
public:
	// With a size of one, the zoom factors set in Init are the cover's width and height in screen
	// units.
	Cover() { SetWidth( 1 ); SetHeight( 1 ); }
	void DrawPrimitives() override
	{
		SetGlobalRenderStates();
		DISPLAY->ClearAllTextures();
		const TweenState &s = DestTweenState();
		// The alignment acts as a fraction of the size: right aligned, the unit square spans -1 to
		// 0.
		const float fLeft = -GetHorizAlign() * GetUnzoomedWidth();
		const float fTop = -GetVertAlign() * GetUnzoomedHeight();
		const float fRight = fLeft + GetUnzoomedWidth(), fBottom = fTop + GetUnzoomedHeight();
		RageSpriteVertex v[4];
		const float aPos[4][2] = { { fLeft, fTop }, { fLeft, fBottom }, { fRight, fBottom }, { fRight, fTop } };
		const int aCorner[4] = { 0, 2, 3, 1 }; // top left, bottom left, bottom right, top right
		for( int i = 0; i < 4; ++i )
		{
			v[i].p = RageVector3( aPos[i][0], aPos[i][1], 0 );
			v[i].c = s.diffuse[aCorner[i]];
		}
		DISPLAY->DrawQuads( v, 4 );
	}
};
}

ScreenSideCovers::ScreenSideCovers( const CStdString &sName ):
	Screen( sName ), m_pLeft( new Cover ), m_pRight( new Cover )
{
}

ScreenSideCovers::~ScreenSideCovers()
{
	// The covers must leave the child list before they are deleted.
	RemoveAllChildren();
	delete m_pLeft;
	delete m_pRight;
}

void ScreenSideCovers::Init()
{
	Screen::Init();
	const float fWidth = ScreenDimensions::GetScreenWidth(), fHeight = ScreenDimensions::GetScreenHeight();
	// At a logical width of 640 the left cover spans -640 to 0 and the right one 640 to 1280.
	const struct { Actor *pCover; HorizAlign align; float fX; } aCovers[] = {
		{ m_pLeft, align_right, 0 },
		{ m_pRight, align_left, fWidth },
	};
	for( const auto &c: aCovers )
	{
		c.pCover->SetHorizAlign( c.align );
		c.pCover->SetXY( c.fX, fHeight / 2 );
		c.pCover->SetZoomX( fWidth );
		c.pCover->SetZoomY( fHeight );
		c.pCover->SetDiffuse( RageColor( 0, 0, 0, 1 ) );
		c.pCover->SetDrawOrder( 199 );
		c.pCover->SetVisible( true );
		AddChild( c.pCover );
	}
}

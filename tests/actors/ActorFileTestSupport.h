#ifndef ACTOR_FILE_TEST_SUPPORT_H
#define ACTOR_FILE_TEST_SUPPORT_H

// Actor-file tests: the actor fixture with a folder of the test's own at
// "/", a theme manager and a texture manager over the recording display,
// dialogs off (boxes answer ignore), and PNG fixtures written with the
// engine's own PNG writer.

#include "ActorTestSupport.h"
#include "actors/ActorUtil.h"
#include "actors/Sprite.h"
#include "arch/Dialog/Dialog.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include <cstring>
#include <memory>

struct ActorFileFixture: ActorFixture
{
	TestDir m_Root;
	std::unique_ptr<ThemeManager> m_pTheme;
	RageTextureManager *m_pOldTextures = TEXTUREMAN;

	ActorFileFixture()
	{
		Dialog::SetWindowed( false );
		FILEMAN->Mount( "dir", m_Root.HostPath(), "/" );
		TEXTUREMAN = new RageTextureManager;
		m_pTheme.reset( new ThemeManager );
		ThemeManager::SetSystemMessageHook( &OnSystemMessage );
	}
	~ActorFileFixture() override
	{
		ThemeManager::SetSystemMessageHook( nullptr );
		m_pTheme.reset();
		delete TEXTUREMAN;
		TEXTUREMAN = m_pOldTextures;
	}

	void Write( const std::string &sPath, const std::string &sBytes = "" ) const
	{
		m_Root.WriteFile( sPath, sBytes );
		FILEMAN->FlushDirCache();
	}
	// A PNG of one colour (0xRRGGBB), or of four: one per quarter (TL, TR,
	// BL, BR) when aQuarters is given.
	void WriteImage( const std::string &sPath, int iWidth, int iHeight, uint32_t iColor = 0x808080, const uint32_t *aQuarters = nullptr ) const
	{
		m_Root.WriteFile( sPath, "" );
		std::unique_ptr<RageSurface> pImg( CreateSurface( iWidth, iHeight, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
		for( int y = 0; y < iHeight; ++y )
			for( int x = 0; x < iWidth; ++x )
			{
				uint32_t c = iColor;
				if( aQuarters )
					c = aQuarters[( y >= iHeight / 2 ) * 2 + ( x >= iWidth / 2 )];
				uint8_t *p = pImg->pixels + y * pImg->pitch + x * 4;
				p[0] = uint8_t( c >> 16 ); p[1] = uint8_t( c >> 8 ); p[2] = uint8_t( c ); p[3] = 0xFF;
			}
		RageFile f;
		ASSERT_TRUE( f.Open( "/" + sPath, RageFile::WRITE ) );
		CStdString sError;
		EXPECT_TRUE( SavePNG( pImg.get(), f, sError ) ) << sError;
		f.Close();
		FILEMAN->FlushDirCache();
	}

	std::unique_ptr<Actor> Make( const CStdString &sPath )
	{
		return std::unique_ptr<Actor>( ActorUtil::MakeActor( RageTextureID( sPath ) ) );
	}
	// Loads XML text written to sPath.
	std::unique_ptr<Actor> MakeXml( const std::string &sPath, const std::string &sXml )
	{
		Write( sPath, sXml );
		return Make( "/" + sPath );
	}
	static bool IsVisiblePlaceholder( const Actor *p )
	{
		return p && p->GetName() == "Placeholder" && p->GetUnzoomedWidth() == 64 && p->GetVisible();
	}
};

#endif

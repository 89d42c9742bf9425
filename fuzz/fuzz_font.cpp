// A font definition from the input: lines up to the first blank one name
// texture pages of the font "/f/x" ("16x16", "[alt] 8x8", ...), the rest is
// its INI. The reader must load it or say why; a font it accepts lays out the
// INI text itself, plain and coloured, wrapped and not, and draws it into the
// recording renderer. Any fatal error is a finding.
#include "FuzzFiles.h"
#include "FuzzLua.h"
#include "actors/BitmapText.h"
#include "actors/ColorBitmapText.h"
#include "actors/Font.h"
#include "actors/FontManager.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "display/RageTextureManager.h"
#include "files/RageFile.h"
#include <memory>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
CStdString g_sPng;

void Start()
{
	static bool s_bStarted = false;
	if( s_bStarted )
		return;
	s_bStarted = true;
	StartFuzzLua();
	RageDisplay_Recording *pDisplay = new RageDisplay_Recording;
	pDisplay->SetCountOnly( true );
	DISPLAY = pDisplay;
	TEXTUREMAN = new RageTextureManager;
	FONT = new FontManager;
	// One small image serves every page: frames come from the name, not the pixels.
	std::unique_ptr<RageSurface> pImg( CreateSurface( 32, 32, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	memset( pImg->pixels, 0xFF, pImg->pitch * pImg->h );
	RageFile f;
	CStdString sError;
	if( f.Open( "/img.png", RageFile::WRITE ) )
		SavePNG( pImg.get(), f, sError );
	f.Close();
	RageFile in;
	if( in.Open( "/img.png" ) )
		in.Read( g_sPng, in.GetFileSize() );
}

void Lay( BitmapText &t, const CStdString &sText )
{
	t.SetText( sText, "", -1 );
	t.Draw();
	t.SetText( sText, "", 60 );
	t.CropToWidth( 30 );
	t.Draw();
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	Start();
	SetFatalErrorHandler( FuzzAbort );
	const std::string sInput( (const char *) pData, iSize );
	const size_t iBlank = sInput.find( "\n\n" );
	std::vector<CStdString> asPages;
	split( CStdString( iBlank == std::string::npos ? std::string() : sInput.substr( 0, iBlank ) ), "\n", asPages );
	const CStdString sIni = iBlank == std::string::npos ? sInput : sInput.substr( iBlank + 2 );

	// Page names stay within the font's folder, and few.
	std::vector<CStdString> asWritten;
	for( CStdString sPage: asPages )
	{
		if( asWritten.size() == 4 || sPage.size() > 40 || sPage.find( '/' ) != std::string::npos )
			continue;
		asWritten.push_back( "/f/x " + sPage + ".png" );
		FuzzWriteFile( asWritten.back(), g_sPng );
	}
	asWritten.push_back( "/f/x.ini" );
	FuzzWriteFile( asWritten.back(), sIni );

	{
		Font font;
		const CStdString sError = font.TryLoad( "/f/x", "" );
		if( sError.empty() )
		{
			CHECK( !font.GetPages().empty() && font.GetDefaultPage() != nullptr );
			BitmapText text;
			text.LoadFromFont( "/f/x" );
			Lay( text, sIni );
			ColorBitmapText color;
			color.LoadFromFont( "/f/x" );
			Lay( color, sIni );
			color.LimitLines( 2, true );
			color.Draw();
		}
	}
	for( const CStdString &s: asWritten )
		FILEMAN->Remove( s );
	TEXTUREMAN->GarbageCollect( DELETE_UNREFERENCED );
	return 0;
}

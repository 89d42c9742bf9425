// actortool font: loads a font as the text actor does and prints its pages,
// their frames and metrics, and the default page; with --text, how that text
// is laid out: each line's width and the page and frame of every glyph.
#include "ActorToolServices.h"
#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "actors/BitmapText.h"
#include "actors/Font.h"
#include "actors/FontManager.h"
#include "actors/FontPage.h"
#include "core/RageLog.h"
#include "core/RageUnicode.h"
#include "core/RageUtil.h"
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const char *const FONT_USAGE = "font PATH [--text T] [--wrap W]";

// Accepts a null page, which is printed as "none".
CStdString PageName( const FontPage *p ) { return p ? Font::PageNameFromPath( p->m_sTexturePath ) : CStdString( "none" ); }

int RunFont( const std::vector<std::string> &args )
{
	std::string sPath, sText;
	bool bText = false;
	int iWrap = -1;
	// An option that needs a value but comes last matches none of the first three branches and
	// ends in the usage text, as does a second path.
	for( size_t i = 0; i < args.size(); ++i )
	{
		const bool bHasValue = i + 1 < args.size();
		if( args[i] == "--text" && bHasValue ) { bText = true; sText = args[++i]; }
		else if( args[i] == "--wrap" && bHasValue ) iWrap = atoi( args[++i].c_str() );
		else if( args[i].compare( 0, 2, "--" ) != 0 && sPath.empty() ) sPath = args[i];
		else return CoreToolUsage( FONT_USAGE );
	}
	if( sPath.empty() )
		return CoreToolUsage( FONT_USAGE );

	// The font's warnings (a missing import or default glyph) go to stderr.
	int iRet = 0;
	{
		// Declared before the text actor in this block, so it is destroyed after it: the font and
		// texture managers are still there when the actor lets go of its font.
		ActorToolServices services;
		const CStdString sFont = HostAbsolutePath( sPath );
		// The font is loaded twice. This first one is only a probe, because TryLoad returns its
		// error as text that can be printed with exit code 1; the text actor then loads the same
		// path for the output.
		Font *pFont = new Font;
		const CStdString sError = pFont->TryLoad( sFont, "" );
		delete pFont;
		if( !sError.empty() )
		{
			fprintf( stderr, "actortool: %s\n", sError.c_str() );
			iRet = 1;
		}
		else
		{
			BitmapText text;
			text.LoadFromFont( sFont );
			const Font *f = text.GetFont();
			printf( "pages %d\n", (int) f->GetPages().size() );
			for( const FontPage *p: f->GetPages() )
				printf( "  \"%s\" texture=\"%s\" frames=%d height=%d linespacing=%d vshift=%g\n", PageName( p ).c_str(),
					p->m_sTexturePath.c_str(), (int) p->m_aGlyphs.size(), p->GetHeight(), p->GetLineSpacing(), p->m_fVshift );
			printf( "default page \"%s\"\n", PageName( f->GetDefaultPage() ).c_str() );
			printf( "characters %d height %d linespacing %d\n", (int) f->GetCharMap().size(), f->GetHeight(), f->GetLineSpacing() );
			if( bText )
			{
				// The layout is read back from the actor after this call. GetLines and
				// GetLineWidths run in parallel, so index l means the same line in both.
				text.SetText( sText, "", iWrap );
				printf( "text wrap=%d lines %d width %g height %g\n", iWrap, (int) text.GetLines().size(), text.GetUnzoomedWidth(), text.GetUnzoomedHeight() );
				for( size_t l = 0; l < text.GetLines().size(); ++l )
				{
					const CStdStringW &sLine = text.GetLines()[l];
					printf( "  line %d width=%d \"%s\"\n", (int) l, text.GetLineWidths()[l], WStringToUtf8( sLine ).c_str() );
					for( wchar c: sLine )
					{
						// This has to stay a reference into the page's glyph array, since the
						// frame number is the distance from the array's first element: a glyph at
						// m_aGlyphs[5] prints frame=5. A copy would make that subtraction
						// meaningless.
						const FontGlyph &g = f->GetGlyph( c );
						// A glyph without a page has no array to measure against, so it is handled
						// before m_pPage is used.
						if( g.m_pPage == nullptr )
							printf( "    %s none\n", CharDisplayText( c ).c_str() );
						else
							printf( "    %s page=\"%s\" frame=%d advance=%d\n", CharDisplayText( c ).c_str(), PageName( g.m_pPage ).c_str(),
								(int) ( &g - &g.m_pPage->m_aGlyphs[0] ), g.m_iHadvance );
					}
				}
			}
		}
	}
	fflush( stdout );
	return iRet;
}
}

// A global object, constructed during static initialisation, that ties the command's name and help
// text to RunFont.
static CoreToolCommand g_Font( "font", "font PATH [--text T] [--wrap W]"
	"  (loads a font as the text actor does; prints its pages with frame counts and metrics, the default page, and a text's lines, widths and glyph frames)", RunFont );

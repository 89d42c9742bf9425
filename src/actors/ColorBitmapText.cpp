/*
 * Separates colour codes from the text and breaks the rest into lines, noting for each code the
 * glyph index where its colour begins. SetText fills the inherited m_wTextLines and its own
 * m_aRuns together, then BuildChars makes the quads that SetGlyphColors paints from the runs. Run
 * starts count characters across the lines, so lines and runs must change together, as LimitLines
 * does when it drops leading lines.
 */
#include "core/global.h"
#include "actors/ColorBitmapText.h"
#include "actors/Font.h"
#include "core/RageUnicode.h"
#include "display/RageDisplay.h"
#include <algorithm>

namespace
{
int HexDigit( wchar c )
{
	if( c >= '0' && c <= '9' ) return c - '0';
	if( c >= 'a' && c <= 'f' ) return c - 'a' + 10;
	if( c >= 'A' && c <= 'F' ) return c - 'A' + 10;
	return -1;
}

// "|c0RRGGBB" at i, with all six digits hex; the colour in c.
bool ReadColorCode( const CStdStringW &s, size_t i, RageColor &c )
{
	// A code is nine characters long, and testing the size first keeps the reads below inside the
	// string. "|c0FF8000" gives the bytes 255, 128 and 0.
	if( i + 9 > s.size() || s[i] != '|' || ( s[i + 1] != 'c' && s[i + 1] != 'C' ) || s[i + 2] != '0' )
		return false;
	int aByte[3];
	for( int k = 0; k < 3; ++k )
	{
		const int hi = HexDigit( s[i + 3 + k * 2] ), lo = HexDigit( s[i + 4 + k * 2] );
		if( hi < 0 || lo < 0 )
			return false;
		aByte[k] = hi * 16 + lo;
	}
	c = RageColor( aByte[0] / 255.0f, aByte[1] / 255.0f, aByte[2] / 255.0f, 1 );
	return true;
}
}

void ColorBitmapText::SetText( const CStdString &sTextIn, const CStdString &sAlternateText, int iWrapWidthPixels )
{
	if( !TakeText( sTextIn, sAlternateText, iWrapWidthPixels ) )
		return;
	m_aRuns.assign( 1, ColorRun{ RageColor( 1, 1, 1, 1 ), 0 } );

	const int iWrap = m_iWrapWidthPixels;
	auto Wider = [iWrap]( int iWidth ) { return iWrap != -1 && iWidth > iWrap; };
	const int iSpaceWidth = m_pFont->MeasureLineWidth( CStdStringW( 1, wchar( ' ' ) ) );

	// Characters, not bytes: a multi-byte character is one glyph.
	const CStdStringW wText = Utf8ToWString( m_sText );
	CStdStringW sLine, sWord;
	int iLineWidth = 0, iWordWidth = 0, iGlyphs = 0;
	for( size_t i = 0; i < wText.size(); ++i )
	{
		RageColor c;
		if( ReadColorCode( wText, i, c ) )
		{
			// A code ahead of the first glyph recolours the white starting run, so run 0 still
			// starts at 0.
			if( iGlyphs == 0 )
				m_aRuns[0].c = c;
			else
				m_aRuns.push_back( ColorRun{ c, iGlyphs } );
			// Eight here and one from the loop step past the nine characters.
			i += 8;
			continue;
		}

		const wchar ch = wText[i];
		const int w = m_pFont->MeasureLineWidth( CStdStringW( 1, ch ) );
		if( ch == '\n' )
		{
			if( Wider( iLineWidth + iWordWidth ) )
			{
				// The last word moves down, the line feed becoming a space after it.
				m_wTextLines.push_back( sLine );
				if( !sWord.empty() )
					iLineWidth = iWordWidth + iSpaceWidth;
				sLine = sWord + wchar( ' ' );
				sWord.clear();
				iWordWidth = 0;
				++iGlyphs;
			}
			else
			{
				m_wTextLines.push_back( sLine + sWord );
				sLine.clear();
				sWord.clear();
				iLineWidth = iWordWidth = 0;
			}
		}
		else if( ch == ' ' )
		{
			// A space with no word before it is dropped and counts no glyph, so "a  b" becomes "a
			// b".
			if( !sWord.empty() )
			{
				sLine += sWord + wchar( ' ' );
				iLineWidth += iWordWidth + w;
				sWord.clear();
				iWordWidth = 0;
				++iGlyphs;
			}
		}
		else
		{
			// A word too wide for a whole line is cut: the part that fits becomes a line and ch
			// starts the next piece.
			if( Wider( iWordWidth + w ) && iLineWidth == 0 )
			{
				if( !sWord.empty() )
					m_wTextLines.push_back( sWord );
				sWord = CStdStringW( 1, ch );
				iWordWidth = w;
			}
			else
			{
				if( Wider( iWordWidth + w + iLineWidth ) )
				{
					m_wTextLines.push_back( sLine );
					sLine.clear();
					iLineWidth = 0;
				}
				sWord += ch;
				iWordWidth += w;
			}
			++iGlyphs;
		}
	}
	if( !sWord.empty() )
	{
		sLine += sWord;
		iLineWidth += iWordWidth;
	}
	if( iLineWidth > 0 )
		m_wTextLines.push_back( sLine );

	BuildChars();
	UpdateBaseZoom();
}

void ColorBitmapText::LimitLines( int iCount, bool bFromEnd )
{
	const int iLines = (int) m_wTextLines.size();
	iCount = std::min( std::max( iCount, 0 ), iLines );
	if( !bFromEnd )
		m_wTextLines.resize( iCount );
	else
	{
		// With lines of 5 and 4 glyphs and one kept, runs at 0, 3 and 7 move to -5, -2 and 2. The
		// run at -2 supplies the colour for glyphs 0 and 1.
		const int iDrop = iLines - iCount;
		int iShift = 0;
		for( int l = 0; l < iDrop; ++l )
			iShift += (int) m_wTextLines[l].size();
		m_wTextLines.erase( m_wTextLines.begin(), m_wTextLines.begin() + iDrop );

		RageColor last( 1, 1, 1, 1 );
		std::vector<ColorRun> aKept;
		for( ColorRun run: m_aRuns )
		{
			run.iStart -= iShift;
			if( run.iStart < 0 )
				last = run.c;
			else
				aKept.push_back( run );
		}
		// The kept top line keeps the colour it had, also when every run began above it.
		if( aKept.empty() || aKept[0].iStart > 0 )
			aKept.insert( aKept.begin(), ColorRun{ last, 0 } );
		m_aRuns = aKept;
	}
	BuildChars();
}

void ColorBitmapText::SetGlyphColors( const TweenState &state )
{
	m_bHeldCorners = false;
	PackedColor color( state.diffuse[0] );
	size_t iRun = 0;
	const int iGlyphs = GetNumGlyphs();
	for( int i = 0; i < iGlyphs; ++i )
	{
		// Run starts do not decrease, so a single pass serves: with runs at 0 and 3, glyph 3
		// switches to the second colour.
		if( iRun < m_aRuns.size() && m_aRuns[iRun].iStart <= i )
			color = PackedColor( m_aRuns[iRun++].c );
		for( int j = 0; j < 4; ++j )
			m_aVertices[i * 4 + j].c = color;
	}
}

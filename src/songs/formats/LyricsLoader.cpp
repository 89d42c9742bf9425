/*
 * Turns timed lyric text into coloured lyric segments of a song. The file is read whole and handed
 * to the text parser, which goes line by line: bracket tags at the start of a line are consumed
 * first, and what is left is the lyric. The current colour carries over from one line to the next.
 * Segments are collected first and added to the song only after sorting.
 */
#include "core/global.h"
#include "songs/formats/LyricsLoader.h"
#include "files/RageFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include <algorithm>

bool LyricsLoader::LoadFromLRCFile( const CStdString &sPath, Song &out )
{
	RageFile f;
	CStdString sText;
	if( !f.Open( sPath ) || f.Read( sText ) < 0 )
	{
		if( LOG )
			LOG->Warn( "Error opening lyrics file '%s': %s", sPath.c_str(), f.GetError().c_str() );
		return false;
	}
	LoadFromLRCText( sText, sPath, out );
	return true;
}

// "mm:ss", "mm:ss.xx" (any number of fraction digits); false for anything else.
static bool ParseTimeTag( const CStdString &sTag, float &fSecondsOut )
{
	unsigned uMinutes;
	float fSeconds;
	int iConsumed = 0;
	// %n is not counted in the result, so 2 means both numbers were read; comparing iConsumed with
	// the size then rejects trailing text. "01:30.5" gives 1 * 60 + 30.5 = 90.5.
	if( sscanf( sTag.c_str(), "%u:%f%n", &uMinutes, &fSeconds, &iConsumed ) != 2 || iConsumed != (int) sTag.size() )
		return false;
	// %u accepts "-1" and wraps it to a huge value, which the minutes limit rejects; the negated
	// range test also rejects NaN.
	if( uMinutes > 100000 || !(fSeconds >= 0 && fSeconds < 60) )
		return false;
	fSecondsOut = uMinutes * 60 + fSeconds;
	return true;
}

// "0xRRGGBB" or "#RRGGBB"; opaque.
static bool ParseColour( CStdString sText, RageColor &out )
{
	sText.Trim();
	if( BeginsWith( sText, "0x" ) || BeginsWith( sText, "0X" ) )
		sText = sText.substr( 2 );
	else if( BeginsWith( sText, "#" ) )
		sText = sText.substr( 1 );
	if( sText.size() != 6 || !IsHexDigits( sText ) )
		return false;
	const unsigned long u = strtoul( sText.c_str(), nullptr, 16 );
	out = RageColor( ((u >> 16) & 0xFF) / 255.0f, ((u >> 8) & 0xFF) / 255.0f, (u & 0xFF) / 255.0f, 1 );
	return true;
}

void LyricsLoader::LoadFromLRCText( const CStdString &sText, const CStdString &sPath, Song &out )
{
	RageColor colour( 1, 1, 1, 1 );
	std::vector<LyricSegment> aSegments;

	std::vector<CStdString> asLines;
	SplitString( sText, "\n", asLines );
	for( size_t iLine = 0; iLine < asLines.size(); ++iLine )
	{
		CStdString sLine = asLines[iLine];
		TrimRight( sLine, "\r" );

		std::vector<float> afTimes;
		size_t i = 0;
		while( i < sLine.size() && sLine[i] == '[' )
		{
			const size_t iEnd = sLine.find( ']', i );
			if( iEnd == CStdString::npos )
				break;
			const CStdString sTag = sLine.substr( i + 1, iEnd - i - 1 );
			i = iEnd + 1;
			float fTime;
			if( ParseTimeTag( sTag, fTime ) )
				afTimes.push_back( fTime );
			else if( sTag.CompareNoCase( "COLOUR" ) == 0 || sTag.CompareNoCase( "COLOR" ) == 0 )
			{
				if( !ParseColour( sLine.substr( i ), colour ) && LOG )
					LOG->Warn( "%s: line %d: bad colour \"%s\"; ignored.", sPath.c_str(), (int) iLine + 1, sLine.substr( i ).c_str() );
				// Consumes the colour code so that it does not become lyric text.
				i = sLine.size();
			}
			// Other tags (title, artist, offset ...) carry nothing we show.
		}
		// An empty remainder still makes a segment for each time tag of the line.
		const CStdString sLyric = sLine.substr( std::min( i, sLine.size() ) );
		for( float fTime : afTimes )
		{
			LyricSegment seg;
			seg.m_fStartTime = fTime;
			seg.m_sLyric = sLyric;
			seg.m_Color = colour;
			aSegments.push_back( seg );
		}
	}

	// A line sung several times is listed once with all its times.
	std::stable_sort( aSegments.begin(), aSegments.end(),
		[]( const LyricSegment &a, const LyricSegment &b ) { return a.m_fStartTime < b.m_fStartTime; } );
	// The sort is stable, so segments with equal times are added in file order.
	for( const LyricSegment &seg : aSegments )
		out.AddLyricSegment( seg );
}

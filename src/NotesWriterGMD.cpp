/*
 * Produces a song's text in one of three forms by reworking what NotesWriterJX makes. GetGMDText
 * returns that text as it is for the normal form; for the others it parses it and RewriteCharts
 * lays out or drops the charts. The three write methods differ only in the form they ask for.
 */
#include "global.h"
#include "NotesWriterGMD.h"
#include "MsdFile.h"
#include "NotesWriterJX.h"
#include "RageUtil.h"
#include "Song.h"

namespace
{
// A note text with one row per line, from either form: blanks between rows
// become line breaks. Attack text in braces keeps its blanks.
CStdString RowPerLine( const CStdString &sText )
{
	CStdString sOut;
	int iDepth = 0;
	for( char c : sText )
	{
		if( c == '{' )
			++iDepth;
		else if( c == '}' && iDepth > 0 )
			--iDepth;
		sOut += (iDepth == 0 && (c == ' ' || c == '\t')) ? '\n' : c;
	}
	return sOut;
}

// A note text with one measure per line and its rows separated by blanks.
CStdString MeasurePerLine( const CStdString &sText )
{
	CStdString sOut;
	int iDepth = 0;
	// A blank is only remembered here and written before the next cell, so runs shrink to one and
	// none is left before a comma: "10  01 , 11" gives "10 01," and "11" on the next line.
	bool bSeparate = false;
	for( char c : sText )
	{
		if( iDepth == 0 && (c == ' ' || c == '\t' || c == '\r' || c == '\n') )
		{
			bSeparate = true;
			continue;
		}
		if( iDepth == 0 && c == ',' )
		{
			sOut += ",\n";
			bSeparate = false;
			continue;
		}
		if( bSeparate && !sOut.empty() && sOut.back() != '\n' )
			sOut += ' ';
		bSeparate = false;
		if( c == '{' )
			++iDepth;
		else if( c == '}' && iDepth > 0 )
			--iDepth;
		sOut += c;
	}
	return sOut;
}
}

CStdString NotesWriterGMD::RewriteCharts( const MsdFile &msd, Form form )
{
	CStdString sOut;
	for( unsigned i = 0; i < msd.GetNumValues(); ++i )
	{
		MsdFile::Value v = msd.GetValue( i );
		CStdString sTag = v.empty() ? CStdString() : v[0];
		sTag.Trim();
		sTag.MakeUpper();
		const bool bChart = sTag == "NOTES" && v.size() > 1;
		// A skeleton loses the whole value, tag included.
		if( bChart && form == FORM_SKELETON )
			continue;
		// Only the last parameter holds the notes.
		if( bChart )
			v.back() = form == FORM_SEGMENTED ? "\n" + MeasurePerLine( v.back() ) : RowPerLine( v.back() );
		// Parsing took the backslashes off, so they are put back before joining, which leaves the
		// separators themselves unescaped.
		for( CStdString &sParam : v )
			sParam = NotesWriterJX::EscapeValue( sParam );
		sOut += "#" + JoinStrings( ":", v ) + ";\n";
	}
	return sOut;
}

CStdString NotesWriterGMD::GetGMDText( const Song &song, Form form )
{
	const CStdString sJX = NotesWriterJX::GetJXText( song, false );
	if( form == FORM_NORMAL )
		return sJX;
	MsdFile msd;
	msd.ReadFromString( sJX, true );
	return RewriteCharts( msd, form );
}

bool NotesWriterGMD::Write( const CStdString &sPath, const Song &song )
{
	return NotesWriterJX::WriteFileSafely( sPath, GetGMDText( song, FORM_NORMAL ) );
}

bool NotesWriterGMD::WriteSegmented( const CStdString &sPath, const Song &song )
{
	return NotesWriterJX::WriteFileSafely( sPath, GetGMDText( song, FORM_SEGMENTED ) );
}

bool NotesWriterGMD::WriteSkeleton( const CStdString &sPath, const Song &song )
{
	return NotesWriterJX::WriteFileSafely( sPath, GetGMDText( song, FORM_SKELETON ) );
}

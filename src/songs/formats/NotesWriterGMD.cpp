#include "core/global.h"
#include "songs/formats/NotesWriterGMD.h"
#include "config/MsdFile.h"
#include "songs/formats/NotesWriterJX.h"
#include "core/RageUtil.h"
#include "songs/Song.h"

namespace
{
// The note texts are rewritten with their escapes in place: an escaped
// character is copied with its backslash and is never a separator, but it
// opens and closes braces as it will for the note reader, which sees it
// unescaped.
void CountBrace( char c, int &iDepth )
{
	if( c == '{' )
		++iDepth;
	else if( c == '}' && iDepth > 0 )
		--iDepth;
}

// A note text with one row per line, from either form: blanks between rows
// become line breaks. Attack text in braces keeps its blanks.
CStdString RowPerLine( const CStdString &sText )
{
	CStdString sOut;
	int iDepth = 0;
	for( size_t i = 0; i < sText.size(); ++i )
	{
		const bool bEscape = sText[i] == '\\' && i + 1 < sText.size();
		if( bEscape )
			sOut += sText[i++];
		const char c = sText[i];
		CountBrace( c, iDepth );
		sOut += (!bEscape && iDepth == 0 && (c == ' ' || c == '\t')) ? '\n' : c;
	}
	return sOut;
}

// A note text with one measure per line and its rows separated by blanks.
CStdString MeasurePerLine( const CStdString &sText )
{
	CStdString sOut;
	int iDepth = 0;
	bool bSeparate = false;
	for( size_t i = 0; i < sText.size(); ++i )
	{
		const char c = sText[i];
		const bool bEscape = c == '\\' && i + 1 < sText.size();
		if( !bEscape && iDepth == 0 && (c == ' ' || c == '\t' || c == '\r' || c == '\n') )
		{
			bSeparate = true;
			continue;
		}
		if( !bEscape && iDepth == 0 && c == ',' )
		{
			sOut += ",\n";
			bSeparate = false;
			continue;
		}
		if( bSeparate && !sOut.empty() && sOut.back() != '\n' )
			sOut += ' ';
		bSeparate = false;
		if( bEscape )
			sOut += sText[i++];
		CountBrace( sText[i], iDepth );
		sOut += sText[i];
	}
	return sOut;
}
}

CStdString NotesWriterGMD::RewriteCharts( const MsdFile &msd, Form form )
{
	CStdString sOut;
	MsdFile::Value vTemp;
	for( unsigned i = 0; i < msd.GetNumValues(); ++i )
	{
		MsdFile::Value v = msd.GetEscapedValue( i, vTemp );
		CStdString sTag = v.empty() ? CStdString() : v[0];
		sTag.Trim();
		sTag.MakeUpper();
		const bool bChart = sTag == "NOTES" && v.size() > 1;
		if( bChart && form == FORM_SKELETON )
			continue;
		if( bChart )
			v.back() = form == FORM_SEGMENTED ? "\n" + MeasurePerLine( v.back() ) : RowPerLine( v.back() );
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
	msd.ReadFromString( sJX, MsdFile::ESCAPES_KEPT );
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

#ifndef MILKSHAPE_LINE_READER_H
#define MILKSHAPE_LINE_READER_H
// The line reader of the Milkshape 3D ASCII readers (meshes here, materials
// and bones in the model actor): lines without their ends, counted from 1,
// and the parse error that names the last one read.
#include "core/global.h"
#include "core/RageUtil.h"
#include "files/RageFileBasic.h"
#include <cstring>

class MilkshapeLineReader
{
public:
	MilkshapeLineReader( RageFileBasic &f, const CStdString &sPath ): m_File( f ), m_sPath( sPath ) {}
	bool Next()
	{
		// A failed read keeps the last line for the error text.
		CStdString sLine;
		if( m_File.GetLine( sLine ) <= 0 )
			return false;
		m_sLine = sLine;
		++m_iLineNum;
		return true;
	}
	const char *Line() const { return m_sLine.c_str(); }
	int LineNumber() const { return m_iLineNum; }
	// Outside the sections: comment lines and the frame lines every
	// reader passes over.
	bool IsOuterLineToSkip() const
	{
		int i;
		return strncmp( m_sLine.c_str(), "//", 2 ) == 0 ||
			sscanf( m_sLine.c_str(), "Frames: %d", &i ) == 1 ||
			sscanf( m_sLine.c_str(), "Frame: %d", &i ) == 1;
	}
	// A count line: a number that is not negative.
	bool ReadCount( int &iCount )
	{
		return Next() && sscanf( Line(), "%d", &iCount ) == 1 && iCount >= 0;
	}
	// A line "\"text\"", the text cut to iMax characters.  False without
	// the quotes.
	bool ReadQuoted( CStdString &sOut, size_t iMax )
	{
		return Next() && ParseQuoted( Line(), sOut, iMax );
	}
	static bool ParseQuoted( const char *szLine, CStdString &sOut, size_t iMax )
	{
		if( szLine[0] != '"' )
			return false;
		const char *szEnd = strchr( szLine + 1, '"' );
		if( szEnd == nullptr || szEnd == szLine + 1 )
			return false;
		sOut.assign( szLine + 1, std::min<size_t>( szEnd - ( szLine + 1 ), iMax ) );
		return true;
	}
	CStdString Error() const
	{
		return ssprintf( "Parse error in \"%s\" at line %d: '%s'", m_sPath.c_str(), m_iLineNum, m_sLine.c_str() );
	}

private:
	RageFileBasic &m_File;
	CStdString m_sPath;
	CStdString m_sLine;
	int m_iLineNum = 0;
};

#endif

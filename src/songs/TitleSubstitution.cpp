/*
 * Reads pattern rules from a text file and rewrites a song's title, subtitle and artist with them.
 * Load collects key lines into one rule at a time and stores it when a "*" or "[" line closes it,
 * provided the section is the wanted one. Subst then applies the stored rules to the fields in
 * place.
 */
#include "core/global.h"
#include "songs/TitleSubstitution.h"
#include "files/RageFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "songs/SongServices.h"

const char *const TitleSubstitution::TRANSLATION_PATH = "Data/Translation.dat";

// An empty replacement means "leave the field alone", so emptying a field takes this explicit
// marker.
static const char *const ERASE_MARKER = "-erase-";
static const char *const BLANKS = "\r\n\t ";

bool TitleTrans::Matches( const TitleFields &tf ) const
{
	return m_TitleFrom.Compare( tf.Title ) && m_SubtitleFrom.Compare( tf.Subtitle ) && m_ArtistFrom.Compare( tf.Artist );
}

TitleSubstitution::TitleSubstitution( const CStdString &sSection )
{
	Load( TRANSLATION_PATH, sSection );
}

static CStdString Replacement( const CStdString &sTo )
{
	CStdString s = sTo == ERASE_MARKER ? CStdString() : sTo;
	SongServices::ReplaceMarkers( s );
	return s;
}

void TitleSubstitution::Subst( TitleFields &tf ) const
{
	for( const TitleTrans &tt : m_aRules )
	{
		if( !tt.Matches( tf ) )
			continue;
		// With Title "Sakura" and a TitleTo of "X", TitleTranslit becomes "Sakura" and Title "X".
		// A replacement equal to the field returns early, so an existing transliteration is not
		// overwritten.
		auto Native = [&]( CStdString &sField, CStdString &sTranslit, const CStdString &sTo ) {
			if( sTo.empty() || sTo == sField )
				return;
			if( tt.m_bTranslit )
				sTranslit = sField;
			sField = Replacement( sTo );
		};
		Native( tf.Title, tf.TitleTranslit, tt.m_sTitleTo );
		Native( tf.Subtitle, tf.SubtitleTranslit, tt.m_sSubtitleTo );
		Native( tf.Artist, tf.ArtistTranslit, tt.m_sArtistTo );
		// After the copies above, so an explicit transliteration wins.
		auto Translit = [&]( CStdString &sField, const CStdString &sTo ) {
			if( !sTo.empty() )
				sField = Replacement( sTo );
		};
		Translit( tf.TitleTranslit, tt.m_sTitleTransTo );
		Translit( tf.SubtitleTranslit, tt.m_sSubtitleTransTo );
		Translit( tf.ArtistTranslit, tt.m_sArtistTransTo );
	}
}

// The parentheses keep alternatives together: "a|b" becomes "^(a|b)$", while "^a|b$" would also
// match texts that merely start with a or end with b.
static Regex WholeText( const CStdString &sPattern )
{
	return Regex( "^(" + sPattern + ")$" );
}

void TitleSubstitution::Load( const CStdString &sPath, const CStdString &sSection )
{
	// Cleared before opening, so a file that can't be opened leaves no rules from an earlier load.
	m_aRules.clear();
	RageFile f;
	if( !f.Open( sPath ) )
	{
		if( LOG )
			LOG->Trace( "Error opening %s: %s", sPath.c_str(), f.GetError().c_str() );
		return;
	}

	CStdString sCurrentSection;
	TitleTrans tr;
	for( ;; )
	{
		CStdString sLine;
		const int iRet = f.GetLine( sLine );
		if( iRet == 0 )
			break;
		if( iRet < 0 )
		{
			if( LOG )
				LOG->Trace( "Error reading %s: %s", sPath.c_str(), f.GetError().c_str() );
			break;
		}
		// Goes before the tests on the first character; with the byte order mark in front, a
		// leading "#" or "[" would not be recognized.
		if( BeginsWith( sLine, "\xef\xbb\xbf" ) )
			sLine.erase( 0, 3 );
		TrimLeft( sLine, BLANKS );
		TrimRight( sLine, BLANKS );
		if( sLine.empty() || sLine[0] == '#' )
			continue;

		// "*" or a section line ends the rule being built.
		if( sLine[0] == '*' || sLine[0] == '[' )
		{
			// The closed rule belongs to the section above it, so it is stored before
			// sCurrentSection changes below. A "[" line straight after "*" stores a blank rule,
			// whose empty replacements change nothing.
			if( sCurrentSection.CompareNoCase( sSection ) == 0 )
				m_aRules.push_back( tr );
			tr = TitleTrans();
		}
		if( sLine[0] == '[' && sLine[sLine.size() - 1] == ']' )
		{
			sCurrentSection = sLine.substr( 1, sLine.size() - 2 );
			continue;
		}
		if( sLine[0] == '*' || sLine[0] == '[' )
			continue;

		if( sLine.CompareNoCase( "DontTransliterate" ) == 0 )
		{
			tr.m_bTranslit = false;
			continue;
		}
		// Only the first colon separates, so "TitleTo:A: B" gives the value "A: B".
		const size_t iColon = sLine.find( ':' );
		if( iColon == CStdString::npos )
			continue;
		const CStdString sKey = sLine.substr( 0, iColon );
		CStdString sValue = sLine.substr( iColon + 1 );
		TrimLeft( sValue );
		if( sKey.CompareNoCase( "TitleFrom" ) == 0 ) tr.m_TitleFrom = WholeText( sValue );
		else if( sKey.CompareNoCase( "ArtistFrom" ) == 0 ) tr.m_ArtistFrom = WholeText( sValue );
		else if( sKey.CompareNoCase( "SubtitleFrom" ) == 0 ) tr.m_SubtitleFrom = WholeText( sValue );
		else if( sKey.CompareNoCase( "TitleTo" ) == 0 ) tr.m_sTitleTo = sValue;
		else if( sKey.CompareNoCase( "ArtistTo" ) == 0 ) tr.m_sArtistTo = sValue;
		else if( sKey.CompareNoCase( "SubtitleTo" ) == 0 ) tr.m_sSubtitleTo = sValue;
		else if( sKey.CompareNoCase( "TitleTransTo" ) == 0 ) tr.m_sTitleTransTo = sValue;
		else if( sKey.CompareNoCase( "ArtistTransTo" ) == 0 ) tr.m_sArtistTransTo = sValue;
		else if( sKey.CompareNoCase( "SubtitleTransTo" ) == 0 ) tr.m_sSubtitleTransTo = sValue;
		else if( LOG )
			LOG->Warn( "Unknown TitleSubst tag: \"%s\"", sKey.c_str() );
	}
}

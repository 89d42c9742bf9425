/*
 * Fills three text actors with a song's names and lets theme commands arrange them. Load has to
 * run before any text is set, since it brings in the fonts and the metrics; LoadFromSong then
 * passes its strings to SetFromString, which picks the layout.
 */
#include "core/global.h"
#include "widgets/TextBanner.h"
#include "actors/ActorUtil.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"

TextBanner::TextBanner() {}

TextBanner::~TextBanner() {}

void TextBanner::Load( const CStdString &sType )
{
	m_bInitted = true;
	BitmapText *apText[] = { &m_textTitle, &m_textSubTitle, &m_textArtist };
	const char *const asName[] = { "Title", "Subtitle", "Artist" };
	for( int i = 0; i < 3; ++i )
	{
		// The metric lookups at the end of Load go by this name, so it has to be set before them.
		apText[i]->SetName( asName[i] );
		apText[i]->LoadFromFont( THEME->GetPathF( sType + " text" ) );
		// A second Load would add the same three texts as children again.
		AddChild( apText[i] );
	}
	ARTIST_PREPEND_STRING.Load( sType, "ArtistPrependString" );
	TWO_LINES_TITLE_COMMAND.Load( sType, "TwoLinesTitleCommand" );
	TWO_LINES_SUBTITLE_COMMAND.Load( sType, "TwoLinesSubtitleCommand" );
	TWO_LINES_ARTIST_COMMAND.Load( sType, "TwoLinesArtistCommand" );
	THREE_LINES_TITLE_COMMAND.Load( sType, "ThreeLinesTitleCommand" );
	THREE_LINES_SUBTITLE_COMMAND.Load( sType, "ThreeLinesSubtitleCommand" );
	THREE_LINES_ARTIST_COMMAND.Load( sType, "ThreeLinesArtistCommand" );
	for( BitmapText *p: apText )
	{
		ActorUtil::SetXYFromMetrics( p, sType );
		ActorUtil::RunOnCommand( *p, sType );
	}
}

void TextBanner::SetFromString( const CStdString &sDisplayTitle, const CStdString &sTranslitTitle, const CStdString &sDisplaySubTitle,
	const CStdString &sTranslitSubTitle, const CStdString &sDisplayArtist, const CStdString &sTranslitArtist )
{
	ASSERT( m_bInitted );
	m_textTitle.SetText( sDisplayTitle, sTranslitTitle, -1 );
	m_textSubTitle.SetText( sDisplaySubTitle, sTranslitSubTitle, -1 );
	m_textArtist.SetText( sDisplayArtist, sTranslitArtist, -1 );
	// Only the display subtitle decides; a transliterated one alone still gives two lines. Nothing
	// is reset between songs, so each variant's commands have to set whatever the other one
	// changes.
	if( sDisplaySubTitle.empty() )
	{
		m_textTitle.RunCommands( TWO_LINES_TITLE_COMMAND, this );
		m_textSubTitle.RunCommands( TWO_LINES_SUBTITLE_COMMAND, this );
		m_textArtist.RunCommands( TWO_LINES_ARTIST_COMMAND, this );
	}
	else
	{
		m_textTitle.RunCommands( THREE_LINES_TITLE_COMMAND, this );
		m_textSubTitle.RunCommands( THREE_LINES_SUBTITLE_COMMAND, this );
		m_textArtist.RunCommands( THREE_LINES_ARTIST_COMMAND, this );
	}
}

void TextBanner::LoadFromSong( const Song *pSong )
{
	if( pSong == nullptr )
	{
		// Going straight to empty strings keeps the artist prefix from showing without an artist.
		SetFromString( "", "", "", "", "", "" );
		return;
	}
	const CStdString sPrepend = ARTIST_PREPEND_STRING;
	SetFromString( pSong->GetDisplayMainTitle(), pSong->GetTranslitMainTitle(), pSong->GetDisplaySubTitle(), pSong->GetTranslitSubTitle(),
		sPrepend + pSong->GetDisplayArtist(), sPrepend + pSong->GetTranslitArtist() );
}

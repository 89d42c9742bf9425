#ifndef TEXT_BANNER_H
#define TEXT_BANNER_H

// A song as text: title, subtitle and artist, laid out by the theme in a
// two-line variant (no subtitle) and a three-line one. The owner names the
// metrics group when loading, so one theme can style several kinds.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "themes/ThemeMetric.h"

class Song;

class TextBanner: public ActorFrame
{
public:
	TextBanner();
	~TextBanner() override;

	void Load( const CStdString &sType );
	void SetFromString( const CStdString &sDisplayTitle, const CStdString &sTranslitTitle, const CStdString &sDisplaySubTitle,
		const CStdString &sTranslitSubTitle, const CStdString &sDisplayArtist, const CStdString &sTranslitArtist );
	// Null shows nothing.
	void LoadFromSong( const Song *pSong );

	const BitmapText &GetTitle() const { return m_textTitle; }
	const BitmapText &GetSubTitle() const { return m_textSubTitle; }
	const BitmapText &GetArtist() const { return m_textArtist; }

private:
	bool m_bInitted = false;
	BitmapText m_textTitle, m_textSubTitle, m_textArtist;
	ThemeMetric<CStdString> ARTIST_PREPEND_STRING;
	ThemeMetric<apActorCommands> TWO_LINES_TITLE_COMMAND, TWO_LINES_SUBTITLE_COMMAND, TWO_LINES_ARTIST_COMMAND;
	ThemeMetric<apActorCommands> THREE_LINES_TITLE_COMMAND, THREE_LINES_SUBTITLE_COMMAND, THREE_LINES_ARTIST_COMMAND;
};

#endif

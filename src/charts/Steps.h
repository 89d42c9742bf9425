#ifndef STEPS_H
#define STEPS_H

// One chart of a song: its kind, difficulty, meter and description, its radar
// values, and its notes. The notes are held as note text, as decoded notes,
// or neither once compressed, when they are read again from the chart's file.
// A generated chart has a parent whose notes it shows converted to its own
// steps type, and whose difficulty, meter and description count for it.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"
#include "charts/RadarValues.h"
#include <memory>

class NoteData;

class Steps
{
public:
	Steps();
	~Steps();
	// The copy is a snapshot: it holds its own notes and keeps the parent.
	Steps( const Steps &other );
	Steps &operator=( const Steps &other );

	StepsType m_StepsType = STEPS_TYPE_INVALID;

	bool IsAutogen() const { return m_pParent != nullptr; }
	// Makes this a generated copy of pParent of the given type.
	void AutogenFrom( const Steps *pParent, StepsType st );
	// Turns a generated chart into one that holds its own notes and values.
	void DeAutogen();
	bool IsPlayerEdit() const;
	// The parent of a generated chart, else this chart.
	const Steps *GetOriginal() const { return m_pParent ? m_pParent : this; }

	// Read from the original chart.
	CStdString GetDescription() const { return GetOriginal()->m_sDescription; }
	Difficulty GetDifficulty() const { return GetOriginal()->m_Difficulty; }
	int GetMeter() const { return GetOriginal()->m_iMeter; }
	// This chart's own: unknown for a generated one, whose notes are only
	// its parent's converted (GetOriginal gives the parent's values).
	const RadarValues &GetRadarValues() const { return m_RadarValues; }

	void SetDescription( const CStdString &sDescription );
	void SetDifficulty( Difficulty dc );
	void SetMeter( int iMeter );
	void SetRadarValues( const RadarValues &rv ) { m_RadarValues = rv; }

	// The CRC-32 of the note text with all white space removed; 0 for a
	// generated chart.
	unsigned GetHash() const;

	ProfileSlot GetLoadedFromProfileSlot() const { return m_LoadedFromProfile; }
	void SetLoadedFromProfile( ProfileSlot slot ) { m_LoadedFromProfile = slot; }
	bool GetSavedToDisk() const { return GetOriginal()->m_bSavedToDisk; }
	// Saving writes the current notes to the chart file.
	void SetSavedToDisk( bool b ) { m_bSavedToDisk = b; if( b ) m_bNotesMatchFile = true; }
	// The chart file the notes can be read again from.
	const CStdString &GetFilename() const { return m_sFilename; }
	void SetFilename( const CStdString &sPath ) { m_sFilename = sPath; m_bFileIsOwnFormat = false; }
	// The song cache's file: the engine's own format under a name without
	// its extension.
	void SetCacheFilename( const CStdString &sPath ) { m_sFilename = sPath; m_bFileIsOwnFormat = true; }

	// Decodes the chart (a generated one from its parent). A chart whose
	// notes are gone and cannot be read again gives an empty chart with the
	// type's tracks, after a warning.
	void GetNoteData( NoteData &out ) const;
	void SetNoteData( const NoteData &in );
	// The note text as chart files hold it (see NoteDataUtil::LoadFromNoteText).
	void SetNoteText( CStdString sText );
	CStdString GetNoteText() const;

	// Recomputes the radar values; a generated chart's are unknown.
	void CalculateRadarValues( float fMusicLengthSeconds );

	// Frees the decoded notes, and the note text too when the chart file can
	// give it back: it is of the engine's own format and holds these notes. Lights-cabinet charts keep their notes: they are read
	// all through every song.
	void Compress() const;
	// Whether the note text held is the one written from the notes (as a
	// cache file holds it): a chart file's own text may differ, by empty
	// measures at its end for one, and is then not found in the cache.
	bool HeldTextIsAsWritten() const;
	// Brings the decoded notes back.
	void Decompress() const;

	// This chart becomes a copy of pSource's notes converted to st, with
	// its radar values computed for the music length.
	void CopyFrom( const Steps *pSource, StepsType st, float fMusicLengthSeconds );
	// This chart becomes an empty chart of st.
	void CreateBlank( StepsType st );

private:
	// Reads the note text back from the chart file; false when not found.
	bool ReadNoteTextFromFile( CStdString &sTextOut ) const;
	bool CanReadNoteTextFromFile() const;
	// Decodes the note text (empty: no notes) into out with the type's tracks.
	void DecodeNoteText( const CStdString &sText, NoteData &out ) const;

	const Steps *m_pParent = nullptr;
	CStdString m_sDescription;
	Difficulty m_Difficulty = DIFFICULTY_INVALID;
	int m_iMeter = 0;
	RadarValues m_RadarValues;
	ProfileSlot m_LoadedFromProfile = PROFILE_SLOT_INVALID;
	bool m_bSavedToDisk = false;
	CStdString m_sFilename;
	bool m_bFileIsOwnFormat = false;

	// The notes: the decoded form, the text form, or both.
	mutable std::unique_ptr<NoteData> m_pNoteData;
	mutable bool m_bNoteDataIsFilled = false;
	mutable CStdString m_sNoteDataCompressed;
	mutable unsigned m_uHash = 0;
	mutable bool m_bHashIsValid = false;
	// The chart file holds these notes: set by note text (which loaders
	// give) and by saving, cleared by new notes.
	bool m_bNotesMatchFile = false;
};

#endif

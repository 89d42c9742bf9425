#ifndef ALSA_MIDI_IN_H
#define ALSA_MIDI_IN_H

// MIDI input through ALSA. A sequencer client with one writable port is
// connected from a named port ("client:port" or a client name), or else
// from the first readable port of another client, the system client and
// "Midi Through" aside. A name beginning "hw:" opens that raw MIDI device
// instead. Either way the reader gets the plain MIDI byte stream.

#include "core/global.h"
#include "archutils/MidiByteSource.h"

struct _snd_seq;
struct _snd_rawmidi;
struct snd_midi_event;

class AlsaMidiIn: public MidiByteSource
{
public:
	AlsaMidiIn() {}
	~AlsaMidiIn() override;

	// False with the reason; true once connected to a sender.
	bool Open( const CStdString &sPort, CStdString &sError );
	// The sender's name, for the log.
	const CStdString &GetSourceName() const { return m_sSource; }
	int Read( uint8_t *pBuf, int iSize, int iTimeoutMS ) override;

	// Whether this machine has an ALSA sequencer at all.
	static bool HaveSequencer();

private:
	bool OpenSequencer( const CStdString &sPort, CStdString &sError );
	void Close();

	_snd_seq *m_pSeq = nullptr;
	snd_midi_event *m_pDecoder = nullptr;
	_snd_rawmidi *m_pRaw = nullptr;
	CStdString m_sSource;
};

#endif

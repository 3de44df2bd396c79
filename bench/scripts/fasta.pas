program fasta;
{ A fasta-like generator: 60,000 nucleotide codes drawn by a linear
  congruential generator through a cumulative probability table and built
  into lines of 60; then a scan of the whole text for its GC count and a
  hash of its characters. }
var
  codes, line, text: string;
  prob, cum: array[0..14] of real;
  seed, i, k, c, gc: int;
  r, acc: real;
  hash: lint;
begin
  codes := 'acgtBDHKMNRSVWY';
  prob[0] := 0.27; prob[1] := 0.12; prob[2] := 0.12; prob[3] := 0.27;
  for k := 4 to 14 do prob[k] := 0.02;
  acc := 0.0;
  for k := 0 to 14 do begin acc := acc + prob[k]; cum[k] := acc end;
  seed := 42; text := ''; line := '';
  for i := 1 to 60000 do begin
    seed := (seed * 3877 + 29573) mod 139968;
    r := seed / 139968.0;
    k := 0;
    while (k < 14) and (cum[k] <= r) do k := k + 1;
    line := line + codes[k];
    if Len(line) = 60 then begin
      text := text + line + ';';
      line := ''
    end
  end;
  gc := 0; hash := 0;
  for i := 0 to Len(text) - 1 do begin
    c := text[i];
    if (c = 99) or (c = 103) then gc := gc + 1;
    hash := (hash * 31 + c) mod 1000000007
  end;
  writeln((hash * 1000000 + gc) * 1000000 + Len(text))
end.

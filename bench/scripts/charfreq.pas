program charfreq;
{ Letter counts of a text built from 3,000 words, read character by
  character. }
var
  s, w: string;
  cnt: array[0..255] of int;
  i, k, n: int;
  sum: lint;
begin
  s := '';
  for i := 1 to 3000 do begin
    case i mod 5 of
      0: w := 'lorem ';
      1: w := 'ipsum ';
      2: w := 'dolor ';
      3: w := 'amet ';
      4: w := 'sit '
    end;
    s := s + w
  end;
  for k := 0 to 255 do cnt[k] := 0;
  n := Len(s);
  for k := 1 to 20 do
    for i := 0 to n - 1 do cnt[s[i]] := cnt[s[i]] + 1;
  sum := 0;
  for k := 0 to 255 do sum := sum + cnt[k] * (k mod 7);
  writeln(sum)
end.

program casedispatch;
{ A 12-way case on a pseudo-random selector, 300,000 times. }
var
  i, s, k, r: int;
begin
  s := 0; r := 7;
  for i := 1 to 300000 do begin
    r := (r * 1103 + 12345) mod 65536;
    k := r mod 12;
    case k of
      0: s := s + 1;
      1: s := s + 3;
      2: s := s + 19;
      3: s := s + 7;
      4: s := s * 3 mod 100003;
      5: s := s + 23;
      6: s := s + 11;
      7: s := s div 2;
      8: s := s + 13;
      9: s := s + 29;
      10: s := s + 17;
      11: s := s + k
    end
  end;
  writeln(s)
end.
